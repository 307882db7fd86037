// SPDX-License-Identifier: MIT
#include "voices.h"

namespace sounds {

namespace {

// Samples [begin, end) of the bus that a note starting at `start` and lasting `seconds` covers.
struct Span {
    std::size_t begin, end;
};

Span spanOf(const Stereo& bus, double start, double seconds) {
    auto clampIndex = [&](double t) {
        // Times before zero or past the bus are pulled to its edges, so a note starting beyond the
        // end gets an empty span and its loop does nothing.
        double i = std::round(std::max(t, 0.0) * kRate);
        return static_cast<std::size_t>(std::min(i, double(bus.frames())));
    };
    return {clampIndex(start), clampIndex(start + seconds)};
}

// Equal-power pan.
void panGains(float pan, float& left, float& right) {
    // Pan -1 gives angle 0, all left; pan 0 gives a quarter of pi, about 0.707 on each side. The
    // squares of the two gains sum to one.
    float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * kPi;
    left = std::cos(angle);
    right = std::sin(angle);
}

}  // namespace

void addBell(Stereo& bus, const Note& n, const BellTone& tone) {
    // The bell rings on past a short note: after six decay times the amplitude is down to e^-6,
    // about 0.0025.
    float ring = std::max(n.seconds, tone.decay * 6.0f);
    Span span = spanOf(bus, n.start, ring);
    float gl, gr;
    panGains(n.pan, gl, gr);
    // Phases count in cycles, not radians, so these are cycles per sample and the index below is
    // divided by two pi.
    float carrier = midiToHz(n.midi) / kRate, modulator = carrier * tone.ratio;
    float ampFall = std::exp(-1.0f / (tone.decay * kRate));
    float indexFall = ampFall * ampFall;  // the strike's brightness dies twice as fast
    // Harder strikes are brighter as well as louder: velocity 0.5 uses 0.8 of the tone's index.
    float amp = n.velocity, index = tone.index * (0.6f + 0.4f * n.velocity) / kTwoPi;
    float pc = 0.0f, pm = 0.0f;
    OnePole lp(tone.lowPass);
    std::size_t attack = samplesFor(0.004);
    // The closing fade is capped at the span's length, so the subtraction cannot land before its
    // beginning when the bus cuts the note short.
    std::size_t fadeFrom = span.end - std::min(span.end - span.begin, samplesFor(0.05));
    for (std::size_t i = span.begin; i < span.end; ++i) {
        std::size_t k = i - span.begin;
        float shape = k < attack ? float(k) / float(attack) : 1.0f;
        if (i >= fadeFrom) shape *= float(span.end - i) / float(span.end - fadeFrom);
        float v = lp.lp(fastSin(pc + index * fastSin(pm))) * amp * shape;
        bus.left[i] += gl * v;
        bus.right[i] += gr * v;
        amp *= ampFall;
        index *= indexFall;
        pc += carrier;
        pm += modulator;
        if (pc >= 1.0f) pc -= 1.0f;
        if (pm >= 1.0f) pm -= 1.0f;
    }
}

void addPad(Stereo& bus, const Note& n, const PadTone& tone, std::uint64_t seed) {
    constexpr int kMaxVoices = 8;
    Span span = spanOf(bus, n.start, n.seconds + tone.release);
    Adsr env{tone.attack, 1.0f, 0.85f, tone.release};
    Rng rng(seed);
    int voices = std::clamp(tone.voices, 1, kMaxVoices);
    float phase[kMaxVoices], inc[kMaxVoices], gl[kMaxVoices], gr[kMaxVoices];
    for (int v = 0; v < voices; ++v) {
        // Voices spread evenly from -1 to 1, four of them at -1, -1/3, 1/3 and 1, which sets both
        // detuning and pan. A lone voice stays at 0 and avoids dividing by zero.
        float spread = voices > 1 ? 2.0f * float(v) / float(voices - 1) - 1.0f : 0.0f;
        inc[v] = midiToHz(n.midi) * std::exp2(spread * tone.detuneCents / 1200.0f) / kRate;
        // Random phases keep the saws from starting aligned and piling up into one peak; the seed
        // makes them repeatable.
        phase[v] = rng.uniform();
        panGains(std::clamp(n.pan + 0.6f * spread, -1.0f, 1.0f), gl[v], gr[v]);
    }
    // The voices share one filter per side: filtering the sum is the same as summing the
    // filtered voices, and much cheaper.
    OnePole l1(tone.lowPass), l2(tone.lowPass), r1(tone.lowPass), r2(tone.lowPass);
    // Detuned voices add roughly by power, so dividing by the square root holds the level steady:
    // four voices play at half gain each.
    float gain = n.velocity / std::sqrt(float(voices));
    for (std::size_t i = span.begin; i < span.end; ++i) {
        float left = 0.0f, right = 0.0f;
        for (int v = 0; v < voices; ++v) {
            float s = sawWave(phase[v], inc[v]);
            left += gl[v] * s;
            right += gr[v] * s;
            phase[v] += inc[v];
            if (phase[v] >= 1.0f) phase[v] -= 1.0f;
        }
        float level = env.at(float(i - span.begin) / kRate, n.seconds) * gain;
        bus.left[i] += l2.lp(l1.lp(left)) * level;
        bus.right[i] += r2.lp(r1.lp(right)) * level;
    }
}

// A plucked string as a delay loop: one period of filtered noise goes in, then each sample is fed
// by the samples about one period earlier, slightly weakened and smoothed on every trip.
void addPluck(Stereo& bus, const Note& n, const PluckTone& tone, std::uint64_t seed) {
    float period = float(kRate) / midiToHz(n.midi);
    // The extra 0.12 s matches the fade at the end, so the damping falls after the note's own
    // length.
    float ring = std::min(n.seconds, tone.decay * 5.0f) + 0.12f;
    Span span = spanOf(bus, n.start, ring);
    std::size_t count = span.end - span.begin;
    if (count == 0) return;
    float gl, gr;
    panGains(n.pan, gl, gr);
    // Loss per trip round the loop so that the string falls by e in `decay` seconds.
    float loss = std::exp(-period / (tone.decay * kRate));
    float delay = period - 0.5f;  // the two-point average adds half a sample
    // The line holds the whole note rather than one period, so reading back needs no wrap-around.
    Mono line(count, 0.0f);
    Rng rng(seed);
    OnePole pick1(300.0f + 6000.0f * tone.brightness), pick2(300.0f + 6000.0f * tone.brightness);
    auto excitationLength = static_cast<std::size_t>(period);
    // Reads the line d samples before i, interpolating between neighbours: i = 100 and d = 40.25
    // give position 59.75, a quarter of sample 59 plus three quarters of sample 60. Before the
    // start it returns silence, so the first trip carries just the noise.
    auto past = [&](std::size_t i, float d) {
        float pos = float(i) - d;
        if (pos < 0.0f) return 0.0f;
        auto j = static_cast<std::size_t>(pos);
        float frac = pos - float(j);
        // Sample j + 1 is used only if it is already written, that is, before i.
        float b = j + 1 < i ? line[j + 1] : line[j];
        return line[j] + frac * (b - line[j]);
    };
    float mix = 0.5f + 0.3f * tone.brightness;  // brighter strings lose their top more slowly
    std::size_t fade = samplesFor(0.12);
    for (std::size_t k = 0; k < count; ++k) {
        float excite = k < excitationLength ? pick2.lp(pick1.lp(rng.bipolar())) * 3.0f : 0.0f;
        // Mixing two neighbouring delays acts as a gentle low-pass, so high partials die sooner
        // than low ones.
        float back = mix * past(k, delay) + (1.0f - mix) * past(k, delay + 1.0f);
        line[k] = excite + loss * back;
        // Adding on the left avoids an unsigned underflow when the note is shorter than the fade.
        // The fade shapes the output alone, not the line that feeds back.
        float shape = k + fade > count ? float(count - k) / float(fade) : 1.0f;
        float v = line[k] * n.velocity * shape;
        bus.left[span.begin + k] += gl * v;
        bus.right[span.begin + k] += gr * v;
    }
}

void addBass(Stereo& bus, const Note& n) {
    Adsr env{0.03f, 0.5f, 0.6f, 0.4f};
    Span span = spanOf(bus, n.start, n.seconds + env.release);
    float gl, gr;
    panGains(n.pan, gl, gr);
    float inc = midiToHz(n.midi) / kRate, phase = 0.0f;
    for (std::size_t i = span.begin; i < span.end; ++i) {
        float t = float(i - span.begin) / kRate;
        // The second sine adds the octave at 0.18; doubling the phase stays continuous when it
        // wraps, since a whole cycle becomes two.
        float v =
            (fastSin(phase) + 0.18f * fastSin(2.0f * phase)) * env.at(t, n.seconds) * n.velocity;
        bus.left[i] += gl * v;
        bus.right[i] += gr * v;
        phase += inc;
        if (phase >= 1.0f) phase -= 1.0f;
    }
}

void addBrass(Stereo& bus, const Note& n) {
    Adsr env{0.045f, 0.25f, 0.75f, 0.2f};
    Span span = spanOf(bus, n.start, n.seconds + env.release);
    float gl, gr;
    panGains(n.pan, gl, gr);
    float base = midiToHz(n.midi) / kRate, phase = 0.0f;
    OnePole lp(5000.0f);
    for (std::size_t i = span.begin; i < span.end; ++i) {
        float t = float(i - span.begin) / kRate;
        float e = env.at(t, n.seconds);
        // Vibrato only once the note has settled, as a player would.
        float vibrato =
            t > 0.3f ? 0.004f * std::min((t - 0.3f) * 4.0f, 1.0f) * fastSin(5.2f * t) : 0.0f;
        // The envelope drives brightness as well as volume: the index runs from 0.8 radians at
        // silence to 5 at full level.
        float index = (0.8f + 4.2f * e) / kTwoPi;
        // The note modulates itself at its own frequency, so the overtones fall on its harmonics.
        float v = lp.lp(fastSin(phase + index * fastSin(phase))) * e * n.velocity;
        bus.left[i] += gl * v;
        bus.right[i] += gr * v;
        // Vibrato bends the increment rather than the phase, so the pitch sways by up to 0.4
        // percent without jumps in the wave.
        phase += base * (1.0f + vibrato);
        if (phase >= 1.0f) phase -= 1.0f;
    }
}

}  // namespace sounds
