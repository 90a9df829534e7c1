// A small synthesiser for the sound effects: band-limited oscillators, envelopes and mastering.
#pragma once

#include <cstdint>
#include <vector>

// Half the output rate: the band stops below its Nyquist frequency, and the page's download
// halves.
constexpr int32_t SAMPLE_RATE = 22050;

enum Wave : int32_t { WAVE_SINE, WAVE_TRIANGLE, WAVE_PULSE };

// One note: a wave gliding from `start_hz` to `end_hz` (exponentially), with an
// attack-decay-sustain-release envelope and an optional vibrato.
struct Note {
    double start_s, length_s;
    double start_hz, end_hz;
    Wave wave;
    double duty; // pulse width, 0..1, for WAVE_PULSE
    double level;
    double attack_s, decay_s, sustain, release_s;
    double vibrato_hz, vibrato_depth; // depth as a fraction of the pitch
};

Note note(double start_s, double length_s, double hz, Wave wave, double level);
double midi_hz(int32_t midi_note);

// A mix buffer of `seconds`, silent.
std::vector<double> mix_buffer(double seconds);
void mix_note(std::vector<double>& mix, const Note& note);
// One-pole low-pass filter, to take the edge off pulse waves.
void low_pass(std::vector<double>& mix, double cutoff_hz);
// Scales the mix to an RMS level of `rms_dbfs` (full scale 0 dB), fades both ends over
// `fade_s` and converts to 16 bits. Levels are set by RMS so that sounds of different crest
// factors play equally loud; each sound's level leaves the headroom the mixer's sum needs.
std::vector<int16_t> master(std::vector<double> mix, double rms_dbfs, double fade_s);
