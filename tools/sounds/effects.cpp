// Interface sounds in the manner of sfxr: one oscillator, an attack-sustain-decay envelope with
// punch, a pitch slide, one arpeggio jump, and one-pole filters. The catch adds a sine chime.
#include "clips.h"

namespace sounds {

namespace {

enum class Wave { square, saw, sine, noise };

struct Sfx {
    Wave wave;
    float duty;  // square only
    float startHz;
    float slide;                          // octaves per second; negative falls
    float arpTime, arpRatio;              // pitch jump: when (s) and by how much
    float attack, sustain, punch, decay;  // seconds, seconds, extra level, seconds
    float lowPass, highPass;              // Hz; 0 leaves the filter out
};

float sfxrEnvelope(const Sfx& s, float t) {
    if (t < s.attack) return t / s.attack;
    t -= s.attack;
    if (t < s.sustain) return 1.0f + s.punch * (1.0f - t / s.sustain);
    t -= s.sustain;
    float x = 1.0f - t / s.decay;
    return x > 0.0f ? x * x : 0.0f;  // squared: a softer tail than sfxr's straight line
}

Mono render(const Sfx& s, Rng& rng) {
    Mono out(samplesFor(s.attack + s.sustain + s.decay));
    OnePole lp(s.lowPass > 0 ? s.lowPass : 20000.0f), lp2(s.lowPass > 0 ? s.lowPass : 20000.0f);
    OnePole hp(s.highPass > 0 ? s.highPass : 1.0f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        float hz = s.startHz * std::exp2(s.slide * t) * (t >= s.arpTime ? s.arpRatio : 1.0f);
        float inc = std::min(hz / kRate, 0.5f);
        float v = 0.0f;
        switch (s.wave) {
            case Wave::square:
                v = squareWave(phase, inc, s.duty);
                break;
            case Wave::saw:
                v = sawWave(phase, inc);
                break;
            case Wave::sine:
                v = std::sin(kTwoPi * phase);
                break;
            case Wave::noise:
                v = rng.bipolar();
                break;
        }
        phase += inc;
        if (phase >= 1.0f) phase -= 1.0f;
        if (s.lowPass > 0) v = lp2.lp(lp.lp(v));
        if (s.highPass > 0) v = hp.hp(v);
        out[i] = v * sfxrEnvelope(s, t);
    }
    return out;
}

// Bell-like partials (ratios of a struck bar) that ring on after the coin blip.
void addChime(Mono& into, float hz, float start, float gain) {
    static constexpr float kRatios[] = {1.0f, 2.0f, 3.01f, 4.17f};
    static constexpr float kGains[] = {1.0f, 0.5f, 0.22f, 0.12f};
    static constexpr float kDecays[] = {0.45f, 0.3f, 0.18f, 0.12f};
    std::size_t begin = samplesFor(start);
    for (std::size_t i = begin; i < into.size(); ++i) {
        float t = float(i - begin) / kRate;
        float attack = std::min(t / 0.003f, 1.0f);
        float v = 0.0f;
        for (int k = 0; k < 4; ++k)
            v += kGains[k] * std::exp(-t / kDecays[k]) * std::sin(kTwoPi * hz * kRatios[k] * t);
        into[i] += gain * attack * v;
    }
}

Mono catchSound(Rng& rng) {
    // B5 then E6 a fourth above, like a coin; the chime on E6 makes it shine.
    Sfx coin{Wave::square, 0.25f, 987.77f, 0,    0.075f, 1.3348f,
             0.002f,       0.07f, 0.5f,    0.3f, 5000,   200};
    Mono out = render(coin, rng);
    out.resize(samplesFor(0.6), 0.0f);
    addChime(out, 1318.5f, 0.075f, 0.55f);
    return out;
}

Mono missSound(Rng& rng) {
    // A saw that falls more than an octave, roughed up by a short noise burst.
    Sfx fall{Wave::saw, 0, 262.0f, -2.6f, 1.0f, 1.0f, 0.004f, 0.12f, 0.3f, 0.36f, 1800, 60};
    Sfx grit{Wave::noise, 0, 0, 0, 1.0f, 1.0f, 0.002f, 0.03f, 0.0f, 0.12f, 1200, 100};
    Mono out = render(fall, rng);
    Mono noise = render(grit, rng);
    for (std::size_t i = 0; i < noise.size(); ++i) out[i] += 0.5f * noise[i];
    return out;
}

}  // namespace

std::vector<MonoClip> effectClips() {
    Rng rng(0xe77ec75);
    // Decision rises a fifth, cancel drops a minor third while sliding down.
    Sfx decision{Wave::square, 0.5f,  783.99f, 0,     0.045f, 1.5f,
                 0.002f,       0.05f, 0.2f,    0.07f, 6000,   400};
    Sfx cancel{Wave::square, 0.5f,  587.33f, -1.2f,  0.05f, 0.8409f,
               0.002f,       0.05f, 0.1f,    0.085f, 4000,  200};
    std::vector<MonoClip> clips;
    clips.push_back({"sound/catch.wav", catchSound(rng)});
    clips.push_back({"sound/miss.wav", missSound(rng)});
    clips.push_back({"sound/decision.wav", render(decision, rng)});
    clips.push_back({"sound/cancell.wav", render(cancel, rng)});
    return clips;
}

}  // namespace sounds
