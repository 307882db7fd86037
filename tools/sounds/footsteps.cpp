// Footsteps after Farnell's procedural model: a step is a heel, a roll and a ball phase; snow is
// granular noise from ratios of low-passed noises, soil is a falling sine thump over a rumble.
// The game plays a class's step only when that step is not already playing, so each file's
// length is also the walking rhythm of its class.
#include <algorithm>

#include "clips.h"

namespace sounds {

namespace {

struct Step {
    float length;             // seconds
    float heel, roll, ball;   // weights of the three phases
    float bandLow, bandSpan;  // crunch band-pass centre: bandLow + bandSpan * envelope
    float highPass;           // Hz, removes the crunch's body
    float lowPass;            // Hz, takes the hiss off the crunch's top
    float thumpHz;            // lowest pitch of the soil thump (also under a heavy snow step)
    float snowThump;          // how much thump a snow step carries, against the crunch
    float crackles;           // how much the crackle of breaking crystals adds to the crunch
    float crackleRate;        // crackles per second at full pressure
    float crackleHz;          // their typical pitch
    float rumbleHz;           // low-pass of the soil rumble
};

// Each phase rises and falls as x (1 - x)^2 (1 + x), scaled to peak at 1.
float phaseShape(float x) {
    if (x <= 0.0f || x >= 1.0f) return 0.0f;
    return 4.96f * x * (1.0f - x) * (1.0f - x) * (1.0f + x);
}

float stepEnvelope(const Step& s, float u) {
    return s.heel * phaseShape(u * 3.0f) + s.roll * phaseShape((u - 0.125f) / 0.75f) +
           s.ball * phaseShape((u - 2.0f / 3.0f) * 3.0f);
}

// Division that never blows up: the spikes it makes near zero are the grains we want,
// but they must stay finite.
float safeRatio(float num, float den) {
    return num / std::copysign(std::max(std::abs(den), 1e-4f), den);
}

Mono thump(const Step& s, float gain) {
    Mono out(samplesFor(s.length));
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float env = std::min(stepEnvelope(s, float(i) / float(out.size())), 1.0f);
        float e4 = env * env * env * env;
        phase += kTwoPi * (s.thumpHz + 500.0f * e4) / kRate;
        if (phase > kTwoPi) phase -= kTwoPi;
        // A little saturation gives the thump harmonics that small speakers can play.
        out[i] = gain * std::tanh(1.8f * std::sin(phase)) * e4;
    }
    return out;
}

// The crunch's texture: ratios of low-passed noises spike wherever a denominator nears zero.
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

Mono snowStep(const Step& s, Rng& rng) {
    Mono out(samplesFor(s.length), 0.0f);
    addAtRms(out, crunch(s, rng), 1.0f);
    addAtRms(out, crackle(s, rng), s.crackles);
    if (s.snowThump > 0.0f) addAtRms(out, thump(s, 1.0f), s.snowThump);
    return out;
}

Mono soilStep(const Step& s, Rng& rng) {
    Mono out = thump(s, 0.5f);
    OnePole rumble1(s.rumbleHz), rumble2(s.rumbleHz);
    Biquad crumble;
    crumble.bandpass(3.0f * s.rumbleHz, 1.2f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float env = std::min(stepEnvelope(s, float(i) / float(out.size())), 1.0f);
        float n = rng.bipolar();
        float rumble = rumble2.lp(rumble1.lp(n)) * 6.0f;
        out[i] += (rumble * env * env + 0.25f * crumble(n) * env * env * env) * 0.5f;
    }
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

// The roll carries the weight from heel to ball, so a step is one crunch, not two.
// Boot: long heel-to-ball roll. Small paws are brighter and quicker, the deer carries its
// weight in a low thump, the wolf places two soft padded feet.
// Columns as in Step: length, heel, roll, ball | crunch band low, span | high-pass, low-pass |
// thump Hz, thump on snow | crackles, crackles per second, crackle Hz | rumble Hz.
// clang-format off
constexpr Step kBoot     {0.42f, 1.0f, 0.9f,  0.55f,  600, 2600,   300,  6000,   55, 0.0f,
                          0.8f, 300, 2500,   180};
constexpr Step kPaw      {0.20f, 0.9f, 0.7f,  0.5f,   800, 3200,   400,  7000,   75, 0.0f,
                          0.8f, 350, 3000,   220};
constexpr Step kSmallPaw {0.10f, 0.9f, 0.5f,  0.5f,  1500, 5000,   900, 10000,  120, 0.0f,
                          0.7f, 600, 4500,   320};
constexpr Step kHoof     {0.35f, 1.0f, 0.8f,  0.6f,   500, 2200,   250,  5000,   70, 0.6f,
                          0.7f, 250, 2000,   160};
constexpr Step kWolfPad  {0.12f, 0.8f, 0.6f,  0.4f,   500, 2000,   300,  4500,   60, 0.0f,
                          0.4f, 150, 2200,   180};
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
