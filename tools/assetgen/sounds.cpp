// The four sound effects, composed from notes of the synthesiser.
#include "tools/assetgen/sounds.h"

#include "tools/assetgen/synth.h"

namespace {

// Loudness by RMS. The blip plays almost four times a second while the bee eats, so it sits
// well below the rest; the others match each other. Each level also leaves room for a blip
// over any of them, since the mixer sums the voices and saturates at full scale.
constexpr double BLIP_RMS_DBFS = -25.0;
constexpr double EFFECT_RMS_DBFS = -19.0;
constexpr double FADE_S = 0.004;

} // namespace

// Two quick rising notes, bright but filtered soft: a flower picked.
std::vector<int16_t> blip_sound() {
    std::vector<double> mix = mix_buffer(0.12);
    Note first = note(0.0, 0.05, midi_hz(88), WAVE_PULSE, 0.5); // E6
    first.duty = 0.25;
    first.decay_s = 0.04;
    first.sustain = 0.5;
    Note second = note(0.04, 0.08, midi_hz(95), WAVE_PULSE, 0.55); // B6
    second.end_hz = midi_hz(96);
    second.duty = 0.25;
    second.decay_s = 0.07;
    second.sustain = 0.2;
    second.release_s = 0.03;
    mix_note(mix, first);
    mix_note(mix, second);
    mix_note(mix, note(0.04, 0.08, midi_hz(107), WAVE_SINE, 0.15)); // a glint two octaves up
    low_pass(mix, 7000.0);
    return master(mix, BLIP_RMS_DBFS, FADE_S);
}

// A tone that falls over two octaves while it wobbles ever wider: the bee, dazed.
std::vector<int16_t> catch_sound() {
    std::vector<double> mix = mix_buffer(0.8);
    for (int32_t voice = 0; voice < 2; ++voice) {
        Note fall = note(0.0, 0.8, 880.0 * (voice ? 1.005 : 1.0), voice ? WAVE_SINE : WAVE_TRIANGLE,
                         voice ? 0.4 : 0.7);
        fall.end_hz = 200.0;
        fall.attack_s = 0.01;
        fall.decay_s = 0.5;
        fall.sustain = 0.55;
        fall.release_s = 0.2;
        fall.vibrato_hz = 9.0;
        fall.vibrato_depth = 0.06;
        mix_note(mix, fall);
    }
    low_pass(mix, 5000.0);
    return master(mix, EFFECT_RMS_DBFS, 0.01);
}

// A rising arpeggio of C major that lands on a held chord: the level cleared.
std::vector<int16_t> level_sound() {
    std::vector<double> mix = mix_buffer(2.0);
    const int32_t run[] = {72, 76, 79, 84, 88}; // C5 E5 G5 C6 E6
    for (int32_t i = 0; i < 5; ++i) {
        Note n = note(0.11 * i, 0.14, midi_hz(run[i]), WAVE_PULSE, 0.35);
        n.duty = 0.3;
        mix_note(mix, n);
    }
    const int32_t chord[] = {72, 76, 79, 84};
    for (int32_t tone : chord) {
        Note n = note(0.58, 1.4, midi_hz(tone), WAVE_PULSE, 0.12);
        n.duty = 0.4;
        n.decay_s = 0.9;
        n.sustain = 0.35;
        n.release_s = 0.35;
        n.vibrato_hz = 5.5;
        n.vibrato_depth = 0.004;
        mix_note(mix, n);
    }
    Note bass = note(0.58, 1.4, midi_hz(48), WAVE_TRIANGLE, 0.28);
    bass.decay_s = 1.0;
    bass.sustain = 0.4;
    bass.release_s = 0.35;
    mix_note(mix, bass);
    low_pass(mix, 4500.0);
    return master(mix, EFFECT_RMS_DBFS, FADE_S);
}

// A bouncy two-bar tune over a walking bass: a level begins.
std::vector<int16_t> intro_sound() {
    constexpr double EIGHTH = 0.18;
    std::vector<double> mix = mix_buffer(2.0);
    // Melody as (note, eighths); 0 is a rest.
    const int32_t melody[][2] = {{79, 1}, {76, 1}, {79, 1}, {84, 1}, {83, 1},
                                 {79, 1}, {81, 1}, {83, 1}, {84, 3}};
    double at = 0.0;
    for (const auto& m : melody) {
        double length = EIGHTH * m[1];
        if (m[0] != 0) {
            Note n = note(at, length * 0.92, midi_hz(m[0]), WAVE_PULSE, 0.4);
            n.duty = 0.25;
            n.decay_s = 0.08;
            n.sustain = 0.7;
            n.release_s = 0.04;
            if (m[1] > 1) {
                n.release_s = 0.3;
                n.vibrato_hz = 6.0;
                n.vibrato_depth = 0.006;
            }
            mix_note(mix, n);
        }
        at += length;
    }
    const int32_t bass[] = {48, 55, 52, 55, 43, 50, 47, 50, 48};
    for (int32_t i = 0; i < 9; ++i) {
        Note n = note(EIGHTH * i, i == 8 ? EIGHTH * 3 : EIGHTH * 0.9, midi_hz(bass[i]),
                      WAVE_TRIANGLE, 0.5);
        n.release_s = i == 8 ? 0.3 : 0.03;
        mix_note(mix, n);
    }
    low_pass(mix, 5000.0);
    return master(mix, EFFECT_RMS_DBFS, FADE_S);
}
