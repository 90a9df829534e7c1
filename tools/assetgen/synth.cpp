// Band-limited oscillators, envelopes, the low-pass filter and mastering to 16-bit samples.
#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

// Harmonics fade out between these two frequencies and stop at the upper one, below the
// Nyquist frequency of 11025 Hz: nothing folds back, and a glide never switches one on abruptly.
constexpr double BAND_FADE_HZ = 8000.0;
constexpr double BAND_TOP_HZ = 11000.0;

double band_weight(double hz) {
    if (hz <= BAND_FADE_HZ) return 1.0;
    if (hz >= BAND_TOP_HZ) return 0.0;
    return 0.5 + 0.5 * std::cos(PI * (hz - BAND_FADE_HZ) / (BAND_TOP_HZ - BAND_FADE_HZ));
}

// The harmonics' amplitudes of a wave, k = 1 up to the highest below the band's top at
// `lowest_hz` (index k - 1). No wave has a constant term, so none carries a DC offset: the
// pulse is shifted by its mean, which is where the offset of a narrow pulse came from.
//   triangle: -8 / pi^2 * sum over odd k of cos(k a) / k^2, a = 2 pi phase
//   pulse:    sum over k of 4 sin(k pi duty) / (k pi) * cos(k a), a = 2 pi (phase - duty / 2)
std::vector<double> harmonics(Wave wave, double duty, double lowest_hz) {
    std::vector<double> amplitudes;
    if (wave == WAVE_SINE) return {1.0};
    for (int32_t k = 1; k * lowest_hz < BAND_TOP_HZ; ++k) {
        if (wave == WAVE_TRIANGLE)
            amplitudes.push_back((k % 2) ? -8.0 / (PI * PI * k * k) : 0.0);
        else
            amplitudes.push_back(4.0 * std::sin(k * PI * duty) / (k * PI));
    }
    return amplitudes;
}

// One sample of a band-limited wave at `hz`, summed from its harmonics, with the cosines of k
// times the angle built by recurrence.
double oscillator(const Note& n, const std::vector<double>& amplitudes, double phase, double hz) {
    if (n.wave == WAVE_SINE) return hz < BAND_TOP_HZ ? std::sin(2.0 * PI * phase) : 0.0;
    const double angle = 2.0 * PI * (n.wave == WAVE_PULSE ? phase - n.duty / 2.0 : phase);
    const double c1 = std::cos(angle);
    double previous = 1.0, current = c1, sum = 0.0;
    for (size_t i = 0; i < amplitudes.size(); ++i) {
        const double harmonic_hz = static_cast<double>(i + 1) * hz;
        if (harmonic_hz >= BAND_TOP_HZ) break;
        sum += amplitudes[i] * band_weight(harmonic_hz) * current;
        const double next = 2.0 * c1 * current - previous;
        previous = current;
        current = next;
    }
    return sum;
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
    // The lowest pitch the note reaches, for the longest list of harmonics it needs.
    const double lowest_hz = std::fmin(n.start_hz, n.end_hz) * (1.0 - n.vibrato_depth);
    const std::vector<double> amplitudes = harmonics(n.wave, n.duty, lowest_hz);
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
            n.level * envelope(n, t) * oscillator(n, amplitudes, phase, hz);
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

double rms_of(const std::vector<double>& mix) {
    double sum = 0.0;
    for (double s : mix) sum += s * s;
    return mix.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mix.size()));
}

std::vector<int16_t> master(std::vector<double> mix, double rms_dbfs, double fade_s) {
    const double rms = rms_of(mix);
    const double gain = rms > 0.0 ? std::pow(10.0, rms_dbfs / 20.0) / rms : 0.0;
    const size_t fade = static_cast<size_t>(fade_s * SAMPLE_RATE);
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        double s = mix[i] * gain;
        // Fades reach exactly zero at the first and the last sample: no click either way.
        if (i < fade) s *= static_cast<double>(i) / fade;
        size_t from_end = mix.size() - 1 - i;
        if (from_end < fade) s *= static_cast<double>(from_end) / fade;
        out[i] = static_cast<int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0));
    }
    return out;
}
