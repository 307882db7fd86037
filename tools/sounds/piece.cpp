// SPDX-License-Identifier: MIT
#include "piece.h"

#include "level.h"

namespace sounds {

namespace {

// Turns a piece into samples: each track is synthesised onto its own bus, and the buses are summed
// by level into a dry mix and an echo send. The mix then passes through delay, reverb, low-pass
// and DC-blocking filters, and is levelled last. A looping piece runs through all of this for two
// passes, so that the kept second pass begins with the tails of the first.
void renderTrack(Stereo& bus, const Track& track, double offset) {
    std::uint64_t seed = 0x7ac;
    for (Note n : track.notes) {
        n.start += offset;
        // Seeds differ from note to note but restart with each call, so both passes of a loop get
        // the same pad phases and pluck noise.
        ++seed;
        switch (track.voice) {
            case Voice::bell:
                addBell(bus, n, track.bell);
                break;
            case Voice::pad:
                addPad(bus, n, track.pad, seed);
                break;
            case Voice::pluck:
                addPluck(bus, n, track.pluck, seed);
                break;
            case Voice::bass:
                addBass(bus, n);
                break;
            case Voice::brass:
                addBrass(bus, n);
                break;
        }
    }
}

void addScaled(Mono& into, const Mono& from, float gain) {
    // The source must be at least as long as the destination, whose length sets the loop.
    for (std::size_t i = 0; i < into.size(); ++i) into[i] += gain * from[i];
}

}  // namespace

Stereo render(const Piece& piece) {
    int passes = piece.loop ? 2 : 1;
    std::size_t onePass = samplesFor(piece.seconds);
    Stereo dry(onePass * passes), echoes(onePass * passes);
    for (const Track& track : piece.tracks) {
        Stereo bus(dry.frames());
        for (int p = 0; p < passes; ++p) renderTrack(bus, track, p * piece.seconds);
        addScaled(dry.left, bus.left, track.level);
        addScaled(dry.right, bus.right, track.level);
        if (track.echo > 0.0f) {
            // The send follows the track level: level 0.4 with echo 0.25 feeds the delay at 0.1.
            addScaled(echoes.left, bus.left, track.level * track.echo);
            addScaled(echoes.right, bus.right, track.level * track.echo);
        }
    }
    // The right echo lags a little more than the left: width without a ping-pong.
    Delay echoL(piece.delaySeconds, piece.delayFeedback, 3000.0f);
    Delay echoR(piece.delaySeconds * 1.02f, piece.delayFeedback, 3000.0f);
    Freeverb reverb(piece.reverbRoom, piece.reverbDamp, 1.0f);
    OnePole lpL1(piece.lowPass), lpL2(piece.lowPass), lpR1(piece.lowPass), lpR2(piece.lowPass);
    OnePole dcL(8.0f), dcR(8.0f);
    for (std::size_t i = 0; i < dry.frames(); ++i) {
        float l = dry.left[i] + echoL.run(echoes.left[i]);
        float r = dry.right[i] + echoR.run(echoes.right[i]);
        float wl, wr;
        reverb.process(l, r, wl, wr);
        l += piece.reverbWet * wl;
        r += piece.reverbWet * wr;
        dry.left[i] = dcL.hp(lpL2.lp(lpL1.lp(l)));
        dry.right[i] = dcR.hp(lpR2.lp(lpR1.lp(r)));
    }
    if (piece.loop) {
        // The first pass goes before levelling, so the loudness is measured on what is kept.
        dry.left.erase(dry.left.begin(), dry.left.begin() + onePass);
        dry.right.erase(dry.right.begin(), dry.right.begin() + onePass);
    }
    // One gain to the target loudness, held under the true-peak ceiling: nothing is clipped.
    levelStereo(dry, piece.loudnessLufs, -1.0f);
    // A loop gets no edge fades, which would leave a dip at its seam.
    if (!piece.loop) {
        fadeEdges(dry.left, 0.005f, 0.5f);
        fadeEdges(dry.right, 0.005f, 0.5f);
    }
    return dry;
}

}  // namespace sounds
