// SPDX-License-Identifier: MIT
// Footsteps as footfalls: each file holds the feet of one stride meeting the ground, with
// silence between and after them, so that a walking animal is heard as steps and not as a
// hiss. The game plays a class's step only when that step is not already playing, so each
// file's length is also the walking rhythm of its class. Snow is granular noise from ratios of
// low-passed noises (after Farnell's procedural model) with crackles of breaking crystals;
// soil is a short low thud, a soft noise "thock" and a little grit.
#include <algorithm>

#include "clips.h"

namespace sounds {

namespace {

struct Foot {
    float press;             // seconds from the strike until the snow has settled
    float attack;            // seconds to the loudest moment
    float bandLow, bandTop;  // crunch band-pass centre: from bandTop at the strike to bandLow
    float lowPass;           // Hz: a dark boot keeps the high crunch out
    float crackles;          // share of crystal crackle against the crunch
    float crackleHz;         // their typical pitch
    float knock;             // share of a hard strike (a hoof's attack)
    float body;              // share of a low thump under a heavy snow step
    float thudHz;            // pitch of the thump, on snow and on soil
    float thudDecay;         // seconds for the soil thud to fall by e (dies away in 30-60 ms)
    float gritHz;            // centre of the soil step's grit
    float grit;              // share of the soil step's thock and grit against its thud
};

struct Fall {
    float at;    // seconds into the file
    float gain;  // against the stride's first foot
};

struct Gait {
    const char* name;  // file name part: "player", "animal", ...
    const char* suffix;
    float length;  // seconds: the file, and so the walking rhythm
    Foot foot;
    std::vector<Fall> falls;
};

// A strike rises quickly and settles with a rounded tail.
float footEnvelope(const Foot& f, float t) {
    if (t < 0.0f || t >= f.press) return 0.0f;
    if (t < f.attack) return t / f.attack;
    float x = (t - f.attack) / (f.press - f.attack);
    return (1.0f - x) * (1.0f - x);
}

// Division that never blows up: the spikes it makes near zero are the grains we want.
float safeRatio(float num, float den) {
    return num / std::copysign(std::max(std::abs(den), 1e-4f), den);
}

// Farnell's crunch: grains from ratios of low-passed noises, rounded by x / (1 + |x|) rather
// than clipped, band-passed where the pressure puts them.
Mono crunch(const Foot& f, Rng& rng) {
    Mono out(samplesFor(f.press));
    OnePole lp110(110), lp900(900), lp50(50), lp70(70), lp10(10), hp(300);
    Biquad top, band;
    top.lowpass(f.lowPass, 0.707f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float env = footEnvelope(f, float(i) / kRate);
        float n1 = rng.bipolar(), n2 = rng.bipolar();
        float grains = safeRatio(lp110.lp(n1), lp900.lp(n1)) * safeRatio(lp50.lp(n2), lp70.lp(n2));
        float slow = 17.0f * lp10.lp(n2);
        float x = grains * (0.5f + slow * slow);
        x /= 1.0f + std::abs(x);
        if (i % 16 == 0) band.bandpass(f.bandLow + (f.bandTop - f.bandLow) * env, 0.5f);
        out[i] = top(band(hp.hp(x))) * env;
    }
    return out;
}

// Crystals breaking under the foot: short ringing bursts at scattered pitches, more of them
// the harder the foot presses.
Mono crackle(const Foot& f, Rng& rng) {
    Mono out(samplesFor(f.press));
    constexpr float kPerSecond = 400.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float env = footEnvelope(f, float(i) / kRate);
        if (rng.uniform() >= kPerSecond * env / kRate) continue;
        Biquad ring;
        ring.bandpass(f.crackleHz * std::exp2(rng.range(-1.0f, 1.0f)), 3.0f);
        std::size_t length = samplesFor(rng.range(0.0005f, 0.0025f));
        float u = rng.uniform();
        float amp = env * (0.15f + 0.85f * u * u * u);  // many small, few loud
        float fall = std::exp(-5.0f / float(length));
        for (std::size_t k = 0; k < 2 * length && i + k < out.size(); ++k, amp *= fall)
            out[i + k] += ring(rng.bipolar() * amp);
    }
    return out;
}

// A low sine whose pitch falls from 1.6 times `hz` to `hz` within a few hundredths of a
// second, dying away: a foot's weight meeting the ground.
Mono thud(float hz, float decay, float seconds) {
    Mono out(samplesFor(seconds));
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        phase += kTwoPi * hz * (1.0f + 0.6f * std::exp(-t / 0.012f)) / kRate;
        float amp = std::min(t / 0.0015f, 1.0f) * std::exp(-t / decay);
        out[i] = amp * std::sin(phase);
    }
    return out;
}

// Band-passed noise in a short burst that falls by e in `decay` seconds; `sparse` leaves
// gaps between grains, so the burst sounds like bits rather than a hiss.
Mono burst(float hz, float q, float decay, float sparse, Rng& rng) {
    Mono out(samplesFor(6.0f * decay));
    Biquad band;
    band.bandpass(hz, q);
    float grain = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        if (i % 64 == 0) grain = rng.uniform() < sparse ? 0.0f : 1.0f;
        float amp = std::min(t / 0.0008f, 1.0f) * std::exp(-t / decay);
        out[i] = amp * band(rng.bipolar() * grain);
    }
    return out;
}

void addAtRms(Mono& into, const Mono& x, float rms, std::size_t at = 0) {
    float gain = rms / std::max(rmsOf(x), 1e-9f);
    for (std::size_t i = 0; i < x.size() && at + i < into.size(); ++i) into[at + i] += gain * x[i];
}

Mono snowFoot(const Foot& f, Rng& rng) {
    Mono out(samplesFor(f.press), 0.0f);
    addAtRms(out, crunch(f, rng), 1.0f);
    addAtRms(out, crackle(f, rng), f.crackles);
    if (f.knock > 0.0f) addAtRms(out, burst(2600.0f, 0.9f, 0.004f, 0.0f, rng), f.knock);
    if (f.body > 0.0f) addAtRms(out, thud(f.thudHz, 0.035f, f.press), f.body);
    return out;
}

Mono soilFoot(const Foot& f, Rng& rng) {
    Mono out(samplesFor(5.0f * f.thudDecay), 0.0f);
    addAtRms(out, thud(f.thudHz, f.thudDecay, float(out.size()) / kRate), 1.0f);
    // The thock and the grit die with the thud: a small foot's whole step is short.
    addAtRms(out, burst(520.0f, 1.2f, 0.5f * f.thudDecay, 0.0f, rng), 0.45f * f.grit);
    addAtRms(out, burst(f.gritHz, 0.8f, 0.8f * f.thudDecay, 0.6f, rng), 0.22f * f.grit);
    OnePole dc(30.0f);  // a thud's first swing is its largest: keep it centred
    for (float& v : out) v = dc.hp(v);
    return out;
}

// Boot: heel then ball, dark and firm. Small paws tick, the chicken's and rabbit's shared
// step is a double tap with scratch, the deer strikes with a hoof, the wolf sets two soft pads.
// clang-format off
const Gait kGaits[] = {
    // press attack band low/top lowpass crackles Hz knock body thudHz decay gritHz grit
    {"player", "",   0.24f, {0.075f, 0.008f, 350, 1300, 2200, 0.25f, 1400, 0.0f, 0.35f, 110, 0.020f, 1800, 0.5f},
     {{0.0f, 1.0f}, {0.085f, 0.7f}}},
    {"animal", "",   0.20f, {0.055f, 0.003f, 900, 3600, 9000, 0.9f, 3500, 0.0f, 0.20f, 160, 0.016f, 2600, 1.0f},
     {{0.0f, 1.0f}, {0.065f, 0.8f}}},
    {"animal", "_s", 0.10f, {0.020f, 0.001f, 2200, 6000, 12000, 1.0f, 5000, 0.0f, 0.0f, 180, 0.007f, 3400, 1.0f},
     {{0.0f, 1.0f}, {0.035f, 0.75f}, {0.07f, 0.85f}}},
    {"animal", "_l", 0.35f, {0.110f, 0.004f, 600, 2800, 7000, 0.6f, 2500, 0.35f, 0.6f, 100, 0.024f, 2000, 0.8f},
     {{0.0f, 1.0f}, {0.19f, 0.45f}}},
    {"enemy", "",    0.28f, {0.100f, 0.020f, 500, 2000, 4500, 0.3f, 2200, 0.0f, 0.25f, 120, 0.020f, 2200, 0.8f},
     {{0.0f, 1.0f}, {0.14f, 0.8f}}},
};
// clang-format on

}  // namespace

std::vector<MonoClip> footstepClips() {
    std::vector<MonoClip> clips;
    std::uint64_t seed = 0x5f0057e9;
    for (const Gait& g : kGaits) {
        for (bool snow : {true, false}) {
            Rng rng(seed++);
            Mono samples(samplesFor(g.length), 0.0f);
            for (const Fall& fall : g.falls) {
                Mono one = snow ? snowFoot(g.foot, rng) : soilFoot(g.foot, rng);
                std::size_t at = samplesFor(fall.at);
                float gain = fall.gain / std::max(peakOf(one), 1e-9f);
                for (std::size_t i = 0; i < one.size() && at + i < samples.size(); ++i)
                    samples[at + i] += gain * one[i];
            }
            std::string path = std::string("sound/footstep_") + g.name +
                               (snow ? "_snow" : "_soil") + g.suffix + ".wav";
            clips.push_back({path, std::move(samples)});
        }
    }
    return clips;
}

}  // namespace sounds
