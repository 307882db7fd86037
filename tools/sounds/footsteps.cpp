// SPDX-License-Identifier: MIT
// Footsteps after Farnell's procedural model: a step is a heel, a roll and a ball phase; snow is
// granular noise from ratios of low-passed noises, soil is a falling sine thump with a short burst
// of grit. The game plays a class's step only when that step is not already playing, so each file's
// length is also the walking rhythm of its class.
#include <algorithm>

#include "clips.h"

namespace sounds {

namespace {

struct Step {
    float length;             // seconds: the whole file, and so the walking rhythm
    float active;             // part of it the foot presses; the rest is near-silence
    float heel, roll, ball;   // weights of the three phases
    float bandLow, bandSpan;  // crunch band-pass centre: bandLow + bandSpan * envelope
    float highPass;           // Hz, removes the crunch's body
    float lowPass;            // Hz, takes the hiss off the crunch's top
    float thumpHz;      // where the soil thump's pitch falls to (also under a heavy snow step)
    float snowThump;    // how much thump a snow step carries, against the crunch
    float crackles;     // how much the crackle of breaking crystals adds to the crunch
    float crackleRate;  // crackles per second at full pressure
    float crackleHz;    // their typical pitch
    float gritHz;       // centre of the soil step's short grit burst
};

// Each phase rises and falls as x (1 - x)^2 (1 + x), scaled to peak at 1.
float phaseShape(float x) {
    if (x <= 0.0f || x >= 1.0f) return 0.0f;
    return 4.96f * x * (1.0f - x) * (1.0f - x) * (1.0f + x);
}

// u runs over the whole file; the foot's three phases fill its first `active` part.
float stepEnvelope(const Step& s, float u) {
    u /= s.active;
    return s.heel * phaseShape(u * 3.0f) + s.roll * phaseShape((u - 0.125f) / 0.75f) +
           s.ball * phaseShape((u - 2.0f / 3.0f) * 3.0f);
}

// Division that never blows up: the spikes it makes near zero are the grains we want,
// but they must stay finite.
float safeRatio(float num, float den) {
    return num / std::copysign(std::max(std::abs(den), 1e-4f), den);
}

// A foot landing on bare ground: a sine whose pitch falls from twice `hz` to `hz` within a
// few hundredths of a second, dying away, with a little saturation for small speakers.
void addThump(Mono& into, std::size_t at, float hz, float decay, float gain) {
    float phase = 0.0f;
    for (std::size_t i = at; i < into.size(); ++i) {
        float t = float(i - at) / kRate;
        float pitch = hz * (1.0f + std::exp(-t / 0.025f));
        phase += kTwoPi * pitch / kRate;
        if (phase > kTwoPi) phase -= kTwoPi;
        float amp = std::min(t / 0.002f, 1.0f) * std::exp(-t / decay);
        into[i] += gain * amp * std::tanh(1.5f * std::sin(phase));
    }
}

// Grit scattered by the same foot: a short burst of band-passed noise.
void addGrit(Mono& into, std::size_t at, float hz, float gain, Rng& rng) {
    Biquad band;
    band.bandpass(hz, 0.8f);
    for (std::size_t i = at; i < into.size(); ++i) {
        float t = float(i - at) / kRate;
        float amp = std::min(t / 0.001f, 1.0f) * std::exp(-t / 0.012f);
        into[i] += gain * amp * band(rng.bipolar());
    }
}

Mono crunch(const Step& s, Rng& rng) {
    Mono out(samplesFor(s.length));
    OnePole lp110(110), lp900(900), lp50(50), lp70(70), lp10(10), hp(s.highPass);
    Biquad top;
    top.lowpass(s.lowPass, 0.707f);
    Biquad band;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float env = stepEnvelope(s, float(i) / float(out.size()));
        float n1 = rng.bipolar(), n2 = rng.bipolar();
        float grains = safeRatio(lp110.lp(n1), lp900.lp(n1)) * safeRatio(lp50.lp(n2), lp70.lp(n2));
        float slow = 17.0f * lp10.lp(n2);
        float x = std::clamp(grains * (0.5f + slow * slow), -1.0f, 1.0f);
        if (i % 16 == 0) band.bandpass(s.bandLow + s.bandSpan * env, 0.5f);
        out[i] = top(band(hp.hp(x))) * env;
    }
    return out;
}

// Crystals breaking under the foot: short ringing bursts at scattered pitches, more of them
// the harder the foot presses.
Mono crackle(const Step& s, Rng& rng) {
    Mono out(samplesFor(s.length));
    for (std::size_t i = 0; i < out.size(); ++i) {
        float env = stepEnvelope(s, float(i) / float(out.size()));
        if (rng.uniform() >= s.crackleRate * env / kRate) continue;
        Biquad ring;
        ring.bandpass(s.crackleHz * std::exp2(rng.range(-1.0f, 1.0f)), 3.0f);
        std::size_t length = samplesFor(rng.range(0.0005f, 0.0025f));
        float u = rng.uniform();
        float amp = std::min(env, 1.0f) * (0.15f + 0.85f * u * u * u);  // many small, few loud
        float fall = std::exp(-5.0f / float(length));
        for (std::size_t k = 0; k < 2 * length && i + k < out.size(); ++k, amp *= fall)
            out[i + k] += ring(rng.bipolar() * amp);
    }
    return out;
}

void addAtRms(Mono& into, const Mono& x, float rms) {
    float gain = rms / std::max(rmsOf(x), 1e-9f);
    for (std::size_t i = 0; i < into.size(); ++i) into[i] += gain * x[i];
}

// Where the heel and the ball land, in samples.
std::size_t heelAt() {
    return 0;
}
std::size_t ballAt(const Step& s) {
    return samplesFor(s.length * s.active * 2.0f / 3.0f);
}

Mono snowStep(const Step& s, Rng& rng) {
    Mono out(samplesFor(s.length), 0.0f);
    addAtRms(out, crunch(s, rng), 1.0f);
    addAtRms(out, crackle(s, rng), s.crackles);
    if (s.snowThump > 0.0f) {
        Mono thud(out.size(), 0.0f);
        addThump(thud, heelAt(), s.thumpHz, 0.06f, s.heel);
        addThump(thud, ballAt(s), s.thumpHz, 0.05f, s.ball);
        addAtRms(out, thud, s.snowThump);
    }
    // The snow settles after the foot: a faint tail instead of a hard stop.
    OnePole soft(3000.0f);
    std::size_t end = samplesFor(s.length * s.active);
    for (std::size_t i = end; i < out.size(); ++i)
        out[i] += 0.03f * std::exp(-float(i - end) / (0.03f * kRate)) * soft.lp(rng.bipolar());
    return out;
}

Mono soilStep(const Step& s, Rng& rng) {
    Mono out(samplesFor(s.length), 0.0f);
    float decay = std::min(0.08f, 0.22f * s.length * s.active);
    addThump(out, heelAt(), s.thumpHz, decay, s.heel);
    addThump(out, ballAt(s), s.thumpHz * 1.1f, decay * 0.8f, s.ball * 0.8f);
    addGrit(out, heelAt(), s.gritHz, 0.35f * s.heel, rng);
    addGrit(out, ballAt(s), s.gritHz * 1.2f, 0.3f * s.ball, rng);
    OnePole dc(25.0f);  // a thump's first swing is its largest: keep it centred
    for (float& v : out) v = dc.hp(v);
    // The foot is still: what rings on after it dies quickly.
    std::size_t end = samplesFor(s.length * s.active);
    for (std::size_t i = end; i < out.size(); ++i)
        out[i] *= std::exp(-float(i - end) / (0.012f * kRate));
    return out;
}

void mixAt(Mono& into, const Mono& x, std::size_t at, float gain) {
    if (into.size() < at + x.size()) into.resize(at + x.size(), 0.0f);
    for (std::size_t i = 0; i < x.size(); ++i) into[at + i] += gain * x[i];
}

struct Walker {
    const char* name;  // file name part: "player", "animal", ...
    const char* suffix;
    Step step;
    int steps;         // steps in one file
    float gapSeconds;  // silence between them
};

// The roll carries the weight from heel to ball. Boot: a firm heel, a lighter ball, then
// silence until the next step, four steps a second like the prints. Small paws are brighter
// and quicker, the deer carries its weight in a low thump, the wolf places two soft padded feet.
// Columns as in Step: length, active, heel, roll, ball | crunch band low, span | high-pass,
// low-pass | thump Hz, thump on snow | crackles, crackles per second, crackle Hz | grit Hz.
// clang-format off
constexpr Step kBoot     {0.24f, 0.65f, 1.0f, 0.3f,  0.8f,   600, 2600,   300,  6000,   60, 0.0f,
                          0.8f, 300, 2500,   900};
constexpr Step kPaw      {0.20f, 1.0f,  0.9f, 0.7f,  0.5f,   800, 3200,   400,  7000,   65, 0.0f,
                          0.8f, 350, 3000,  1100};
constexpr Step kSmallPaw {0.10f, 1.0f,  0.9f, 0.5f,  0.5f,  1500, 5000,   900, 10000,   80, 0.0f,
                          0.7f, 600, 4500,  1500};
constexpr Step kHoof     {0.35f, 1.0f,  1.0f, 0.8f,  0.6f,   500, 2200,   250,  5000,   50, 0.6f,
                          0.7f, 250, 2000,   800};
constexpr Step kWolfPad  {0.12f, 1.0f,  0.8f, 0.6f,  0.4f,   500, 2000,   300,  4500,   60, 0.0f,
                          0.4f, 150, 2200,   900};
// clang-format on

const Walker kWalkers[] = {
    {"player", "", kBoot, 1, 0.0f},       {"animal", "", kPaw, 1, 0.0f},
    {"animal", "_s", kSmallPaw, 1, 0.0f}, {"animal", "_l", kHoof, 1, 0.0f},
    {"enemy", "", kWolfPad, 2, 0.04f},
};

}  // namespace

std::vector<MonoClip> footstepClips() {
    std::vector<MonoClip> clips;
    std::uint64_t seed = 0x5f0057e9;
    for (const Walker& w : kWalkers) {
        for (bool snow : {true, false}) {
            Rng rng(seed++);
            Mono samples;
            std::size_t at = 0;
            for (int k = 0; k < w.steps; ++k) {
                // A second foot is a little lighter than the first: no machine-gun repeat.
                float gain = k == 0 ? 1.0f : 0.8f;
                Mono one = snow ? snowStep(w.step, rng) : soilStep(w.step, rng);
                mixAt(samples, one, at, gain);
                at += one.size() + samplesFor(w.gapSeconds);
            }
            std::string path = std::string("sound/footstep_") + w.name +
                               (snow ? "_snow" : "_soil") + w.suffix + ".wav";
            clips.push_back({path, std::move(samples)});
        }
    }
    return clips;
}

}  // namespace sounds
