// SPDX-License-Identifier: MIT
// Interface sounds: the miss in the manner of sfxr (one oscillator, an attack-sustain-decay
// envelope with punch, a pitch slide, and one-pole filters); the catch, the decision and the
// cancel are chimes of the music's bells instead, so that they belong to the score.
#include "clips.h"
#include "voices.h"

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

// Two struck bells a fourth apart, E6 then A6, in the music's A minor pentatonic; a quiet
// octave above the second one gives the chime its shine.
Mono catchSound() {
    Stereo bus(samplesFor(0.8));
    const BellTone bright{3.5f, 2.5f, 0.22f, 9000.0f};
    addBell(bus, {0.0, 0.1f, 88.0f, 0.8f, 0.0f}, bright);
    addBell(bus, {0.085, 0.1f, 93.0f, 1.0f, 0.0f}, bright);
    addBell(bus, {0.085, 0.1f, 105.0f, 0.25f, 0.0f}, {1.0f, 1.0f, 0.15f, 12000.0f});
    Mono out(bus.frames());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = 0.5f * (bus.left[i] + bus.right[i]);
    fadeEdges(out, 0.0f, 0.25f);
    return out;
}

Mono missSound(Rng& rng) {
    // A low saw that falls from A3 more than an octave, roughed up by a short noise burst.
    Sfx fall{Wave::saw, 0, 220.0f, -2.2f, 1.0f, 1.0f, 0.004f, 0.12f, 0.3f, 0.36f, 1800, 60};
    Sfx grit{Wave::noise, 0, 0, 0, 1.0f, 1.0f, 0.002f, 0.03f, 0.0f, 0.12f, 1200, 100};
    Mono out = render(fall, rng);
    Mono noise = render(grit, rng);
    for (std::size_t i = 0; i < noise.size(); ++i) out[i] += 0.5f * noise[i];
    return out;
}

// Soft two-note bells in the music's A minor pentatonic: a low FM index keeps every partial
// under 6 kHz, so nothing aliases, and the short ring stays out of the next sound's way.
Mono twoNotes(float first, float second, float gap) {
    Stereo bus(samplesFor(0.28));
    const BellTone soft{2.0f, 1.1f, 0.07f, 5000.0f};
    addBell(bus, {0.0, 0.05f, first, 0.8f, 0.0f}, soft);
    addBell(bus, {gap, 0.05f, second, 1.0f, 0.0f}, soft);
    Mono out(bus.frames());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = 0.5f * (bus.left[i] + bus.right[i]);
    fadeEdges(out, 0.0f, 0.06f);
    return out;
}

}  // namespace

std::vector<MonoClip> effectClips() {
    Rng rng(0xe77ec75);
    std::vector<MonoClip> clips;
    clips.push_back({"sound/catch.wav", catchSound()});
    clips.push_back({"sound/miss.wav", missSound(rng)});
    // Decision rises a fourth, E5 to A5; cancel falls a fourth, D5 to A4.
    clips.push_back({"sound/decision.wav", twoNotes(76.0f, 81.0f, 0.06f)});
    clips.push_back({"sound/cancell.wav", twoNotes(74.0f, 69.0f, 0.06f)});
    return clips;
}

}  // namespace sounds
