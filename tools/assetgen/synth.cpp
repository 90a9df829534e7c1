// Oscillators, envelopes, the low-pass filter and mastering to 16-bit samples.
#include "tools/assetgen/synth.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

double oscillator(Wave wave, double phase, double duty) {
    double p = phase - std::floor(phase);
    switch (wave) {
    case WAVE_SINE:
        return std::sin(2.0 * PI * p);
    case WAVE_TRIANGLE:
        return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    case WAVE_PULSE:
        return p < duty ? 1.0 : -1.0;
    }
    return 0.0;
}

double envelope(const Note& n, double t) {
    if (t < 0.0 || t >= n.length_s) return 0.0;
    double gain;
    if (t < n.attack_s)
        gain = t / n.attack_s;
    else if (t < n.attack_s + n.decay_s)
        gain = 1.0 - (1.0 - n.sustain) * (t - n.attack_s) / n.decay_s;
    else
        gain = n.sustain;
    double until_end = n.length_s - t;
    if (until_end < n.release_s) gain *= until_end / n.release_s;
    return gain;
}

} // namespace

Note note(double start_s, double length_s, double hz, Wave wave, double level) {
    Note n;
    n.start_s = start_s;
    n.length_s = length_s;
    n.start_hz = hz;
    n.end_hz = hz;
    n.wave = wave;
    n.duty = 0.5;
    n.level = level;
    n.attack_s = 0.004;
    n.decay_s = length_s * 0.4;
    n.sustain = 0.6;
    n.release_s = std::fmin(0.03, length_s * 0.3);
    n.vibrato_hz = 0.0;
    n.vibrato_depth = 0.0;
    return n;
}

double midi_hz(int32_t midi_note) {
    return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0);
}

std::vector<double> mix_buffer(double seconds) {
    return std::vector<double>(static_cast<size_t>(std::lround(seconds * SAMPLE_RATE)), 0.0);
}

void mix_note(std::vector<double>& mix, const Note& n) {
    const int64_t first = std::lround(n.start_s * SAMPLE_RATE);
    const int64_t count = std::lround(n.length_s * SAMPLE_RATE);
    const double ratio = n.end_hz / n.start_hz;
    double phase = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        int64_t at = first + i;
        if (at < 0 || at >= static_cast<int64_t>(mix.size())) continue;
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double hz = n.start_hz * std::pow(ratio, t / n.length_s);
        if (n.vibrato_depth > 0.0)
            hz *= 1.0 + n.vibrato_depth * std::sin(2.0 * PI * n.vibrato_hz * t);
        phase += hz / SAMPLE_RATE;
        mix[static_cast<size_t>(at)] +=
            n.level * envelope(n, t) * oscillator(n.wave, phase, n.duty);
    }
}

void low_pass(std::vector<double>& mix, double cutoff_hz) {
    const double a = 1.0 - std::exp(-2.0 * PI * cutoff_hz / SAMPLE_RATE);
    double state = 0.0;
    for (double& s : mix) {
        state += a * (s - state);
        s = state;
    }
}

std::vector<int16_t> master(std::vector<double> mix, double peak_dbfs, double fade_s) {
    double peak = 0.0;
    for (double s : mix) peak = std::fmax(peak, std::fabs(s));
    const double gain = peak > 0.0 ? std::pow(10.0, peak_dbfs / 20.0) / peak : 0.0;
    const size_t fade = static_cast<size_t>(fade_s * SAMPLE_RATE);
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        double s = mix[i] * gain;
        // Fades reach exactly zero at the first and the last sample: no click either way.
        if (i < fade) s *= static_cast<double>(i) / fade;
        size_t from_end = mix.size() - 1 - i;
        if (from_end < fade) s *= static_cast<double>(from_end) / fade;
        out[i] = static_cast<int16_t>(std::lround(s * 32767.0));
    }
    return out;
}
