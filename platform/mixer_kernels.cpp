// The mixer's kernels. The scalar set steps a voice frame by frame. The vector sets take the
// whole blocks of output frames that lie clear of the voice's last frames, then hand the rest to
// the scalar kernels, which hold the last frame and stop the voice at its end.
#include "platform/mixer_kernels.h"

#include <algorithm>
#include <cstddef>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t FRACTION_MASK = 0xFFFFFFFFu;
constexpr uint64_t ONE_FRAME = uint64_t{1} << 32; // a step of one source frame, 32.32

template <int Bits, int Channels> constexpr size_t FRAME_BYTES = size_t{Channels} * (Bits / 8);

// One sample of channel `channel` of source frame `frame`, as a signed 16-bit value.
template <int Bits, int Channels>
int32_t sample_at(const uint8_t* samples, uint32_t frame, int32_t channel) {
    if constexpr (Bits == 8) {
        return (static_cast<int32_t>(samples[frame * Channels + channel]) - 128) << 8;
    } else {
        const uint8_t* bytes = samples + (frame * Channels + channel) * 2;
        return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
    }
}

// Between source frames `frame` and the next (the last one holds) at `fraction` / 2^32.
template <int Bits, int Channels>
int32_t interpolate(const MixerVoice& voice, uint32_t frame, uint32_t fraction, int32_t channel) {
    int32_t a = sample_at<Bits, Channels>(voice.samples, frame, channel);
    if (fraction == 0 || frame + 1 >= voice.frames) return a;
    int32_t b = sample_at<Bits, Channels>(voice.samples, frame + 1, channel);
    return a + static_cast<int32_t>((static_cast<int64_t>(b - a) * fraction) >> 32);
}

// The reference: adds up to `frames` frames of the voice into `mix`, interpolating between
// source frames; stops the voice at its end.
template <int Bits, int Channels> void mix_voice(MixerVoice* voice, int32_t* mix, int32_t frames) {
    uint64_t end = static_cast<uint64_t>(voice->frames) << 32;
    for (int32_t i = 0; i < frames; ++i) {
        if (voice->position >= end) {
            voice->playing = false;
            return;
        }
        uint32_t frame = static_cast<uint32_t>(voice->position >> 32);
        uint32_t fraction = static_cast<uint32_t>(voice->position & FRACTION_MASK);
        int32_t left = interpolate<Bits, Channels>(*voice, frame, fraction, 0);
        int32_t right =
            Channels == 2 ? interpolate<Bits, Channels>(*voice, frame, fraction, 1) : left;
        mix[2 * i] += left;
        mix[2 * i + 1] += right;
        voice->position += voice->step;
    }
    if (voice->position >= end) voice->playing = false;
}

// Adds `count` frames from `samples` (source frames at the output rate) one by one.
template <int Bits, int Channels>
void add_frames(const uint8_t* samples, int32_t* mix, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = sample_at<Bits, Channels>(samples, static_cast<uint32_t>(i), 0);
        const int32_t right =
            Channels == 2 ? sample_at<Bits, Channels>(samples, static_cast<uint32_t>(i), 1) : left;
        mix[2 * i] += left;
        mix[2 * i + 1] += right;
    }
}

// Adds as many leading frames of `count` as whole blocks hold and returns how many it added.
using BlockAdd = int32_t (*)(const uint8_t* samples, int32_t* mix, int32_t count);

template <int Bits, int Channels> int32_t add_no_blocks(const uint8_t*, int32_t*, int32_t) {
    return 0;
}

// A voice at the output rate: source frames map one to one onto output frames, with no
// fraction to interpolate, so the run to mix is worked out once and the loop is plain adds.
template <int Bits, int Channels, BlockAdd Blocks>
void mix_same_rate(MixerVoice* voice, int32_t* mix, int32_t frames) {
    const uint64_t end = static_cast<uint64_t>(voice->frames) << 32;
    if (voice->position >= end) {
        voice->playing = false;
        return;
    }
    const auto first = static_cast<uint32_t>(voice->position >> 32);
    const auto run = static_cast<int32_t>(
        std::min<uint32_t>(static_cast<uint32_t>(frames), voice->frames - first));
    const uint8_t* samples = voice->samples + first * FRAME_BYTES<Bits, Channels>;
    const int32_t done = Blocks(samples, mix, run);
    add_frames<Bits, Channels>(samples + done * FRAME_BYTES<Bits, Channels>, mix + 2 * done,
                               run - done);
    voice->position += static_cast<uint64_t>(run) << 32;
    if (voice->position >= end) voice->playing = false;
}

// Mixes as many leading output frames of `frames` as whole blocks clear of the voice's last
// frames hold, from the voice's position on (which it leaves as it is), and returns how many.
using BlockResample = int32_t (*)(const MixerVoice& voice, int32_t* mix, int32_t frames);

// Any voice: whole blocks first, then the reference for the rest and the voice's end.
template <int Bits, int Channels, BlockResample Blocks>
void mix_resampled(MixerVoice* voice, int32_t* mix, int32_t frames) {
    const int32_t done = Blocks(*voice, mix, frames);
    voice->position += static_cast<uint64_t>(done) * voice->step;
    mix_voice<Bits, Channels>(voice, mix + 2 * done, frames - done);
}

void saturate_scalar(int16_t* samples, const int32_t* mix, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
}

const MixerKernels scalar_kernels{
    "scalar",
    {{mix_same_rate<8, 1, add_no_blocks<8, 1>>, mix_same_rate<8, 2, add_no_blocks<8, 2>>},
     {mix_same_rate<16, 1, add_no_blocks<16, 1>>, mix_same_rate<16, 2, add_no_blocks<16, 2>>}},
    {{mix_voice<8, 1>, mix_voice<8, 2>}, {mix_voice<16, 1>, mix_voice<16, 2>}},
    saturate_scalar,
};

#ifdef __SSE2__

// SSE2, which every x86-64 processor has and the 32-bit build assumes: the voices at the output
// rate by vectors of four 32-bit lanes; the others as the scalar set mixes them.

// Eight samples from `samples` as two vectors of four signed 16-bit values widened to 32 bits.
template <int Bits>
inline void load_eight_sse2(const uint8_t* samples, __m128i& low, __m128i& high) {
    __m128i words;
    if constexpr (Bits == 8) {
        // Each byte into a word's high half, its top bit flipped: (byte - 128) << 8.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples));
        words = _mm_xor_si128(_mm_unpacklo_epi8(_mm_setzero_si128(), bytes),
                              _mm_set1_epi16(static_cast<int16_t>(0x8000)));
    } else {
        words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
    }
    low = _mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16);
    high = _mm_srai_epi32(_mm_unpackhi_epi16(words, words), 16);
}

inline void add_into_sse2(int32_t* mix, __m128i values) {
    __m128i* at = reinterpret_cast<__m128i*>(mix);
    _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), values));
}

// Blocks of eight samples: eight mono frames, each into both channels, or four stereo frames.
template <int Bits, int Channels>
int32_t add_blocks_sse2(const uint8_t* samples, int32_t* mix, int32_t count) {
    constexpr int32_t BLOCK = 8 / Channels;
    int32_t done = 0;
    for (; done + BLOCK <= count; done += BLOCK) {
        __m128i low, high;
        load_eight_sse2<Bits>(samples + done * FRAME_BYTES<Bits, Channels>, low, high);
        int32_t* to = mix + 2 * done;
        if constexpr (Channels == 1) {
            add_into_sse2(to, _mm_unpacklo_epi32(low, low));
            add_into_sse2(to + 4, _mm_unpackhi_epi32(low, low));
            add_into_sse2(to + 8, _mm_unpacklo_epi32(high, high));
            add_into_sse2(to + 12, _mm_unpackhi_epi32(high, high));
        } else {
            add_into_sse2(to, low);
            add_into_sse2(to + 4, high);
        }
    }
    return done;
}

void saturate_sse2(int16_t* samples, const int32_t* mix, int32_t count) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + i), _mm_packs_epi32(low, high));
    }
    saturate_scalar(samples + i, mix + i, count - i);
}

const MixerKernels sse2_kernels{
    "sse2",
    {{mix_same_rate<8, 1, add_blocks_sse2<8, 1>>, mix_same_rate<8, 2, add_blocks_sse2<8, 2>>},
     {mix_same_rate<16, 1, add_blocks_sse2<16, 1>>, mix_same_rate<16, 2, add_blocks_sse2<16, 2>>}},
    {{mix_voice<8, 1>, mix_voice<8, 2>}, {mix_voice<16, 1>, mix_voice<16, 2>}},
    saturate_sse2,
};

// AVX2, asked of the processor at run time: vectors of eight 32-bit lanes, for the voices at the
// output rate and for the resampling.

#define MIXER_TARGET_AVX2 __attribute__((target("avx2")))

// Eight samples from `samples`, widened to signed 32-bit values as sample_at reads them.
template <int Bits> MIXER_TARGET_AVX2 inline __m256i load_eight_avx2(const uint8_t* samples) {
    if constexpr (Bits == 8) {
        const __m256i bytes =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples)));
        return _mm256_slli_epi32(_mm256_sub_epi32(bytes, _mm256_set1_epi32(128)), 8);
    } else {
        return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)));
    }
}

MIXER_TARGET_AVX2 inline void add_into_avx2(int32_t* mix, __m256i values) {
    __m256i* at = reinterpret_cast<__m256i*>(mix);
    _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), values));
}

// Eight mono values, lanes in the frame order 0, 1, 4, 5, 2, 3, 6, 7, into both channels of
// eight frames: unpacking each 128-bit half with itself then gives frames 0-3 and 4-7.
MIXER_TARGET_AVX2 inline void add_mono_avx2(int32_t* mix, __m256i values) {
    add_into_avx2(mix, _mm256_unpacklo_epi32(values, values));
    add_into_avx2(mix + 8, _mm256_unpackhi_epi32(values, values));
}

// Sixteen bytes from `at` in both 128-bit halves.
MIXER_TARGET_AVX2 inline __m256i broadcast_sixteen_avx2(const uint8_t* at) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

// The byte shuffle that puts, in each lane, the lane's `index`-th sample of sixteen bytes into
// the lane's top bits: a 16-bit sample into the high half (shifted down with its sign after), an
// 8-bit one into bits 8-15 over zeros (its sample_at value plus 32768).
template <int Bits> MIXER_TARGET_AVX2 inline __m256i sample_shuffle_avx2(__m256i index) {
    if constexpr (Bits == 16) { // bytes 2i and 2i + 1 into bytes 2 and 3; 0 and 1 zero
        return _mm256_add_epi32(_mm256_mullo_epi32(index, _mm256_set1_epi32(0x02020000)),
                                _mm256_set1_epi32(0x01008080));
    } else { // byte i into byte 1; the others zero
        return _mm256_or_si256(_mm256_slli_epi32(index, 8),
                               _mm256_set1_epi32(static_cast<int32_t>(0x80800080)));
    }
}

// The samples a shuffle picks, as sample_at reads them.
template <int Bits>
MIXER_TARGET_AVX2 inline __m256i shuffle_samples_avx2(__m256i sixteen, __m256i shuffle) {
    const __m256i picked = _mm256_shuffle_epi8(sixteen, shuffle);
    if constexpr (Bits == 16) return _mm256_srai_epi32(picked, 16);
    return _mm256_sub_epi32(picked, _mm256_set1_epi32(32768));
}

// At the output rate: eight stereo frames a block, or sixteen bytes of mono samples (eight 16-bit
// or sixteen 8-bit), each picked into both channels of its frame by a byte shuffle.
template <int Bits, int Channels>
MIXER_TARGET_AVX2 int32_t add_blocks_avx2(const uint8_t* samples, int32_t* mix, int32_t count) {
    constexpr int32_t BLOCK = Channels == 2 ? 8 : 16 / (Bits / 8);
    int32_t done = 0;
    if constexpr (Channels == 2) {
        for (; done + BLOCK <= count; done += BLOCK) {
            const uint8_t* from = samples + done * FRAME_BYTES<Bits, Channels>;
            add_into_avx2(mix + 2 * done, load_eight_avx2<Bits>(from));
            add_into_avx2(mix + 2 * done + 8, load_eight_avx2<Bits>(from + 8 * (Bits / 8)));
        }
    } else {
        // Each four frames' samples, each twice: 0, 0, 1, 1, 2, 2, 3, 3 and on.
        __m256i shuffles[BLOCK / 4];
        for (int32_t i = 0; i < BLOCK / 4; ++i) {
            const __m256i index = _mm256_add_epi32(_mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3),
                                                   _mm256_set1_epi32(4 * i));
            shuffles[i] = sample_shuffle_avx2<Bits>(index);
        }
        for (; done + BLOCK <= count; done += BLOCK) {
            const __m256i sixteen = broadcast_sixteen_avx2(samples + done * (Bits / 8));
            for (int32_t i = 0; i < BLOCK / 4; ++i)
                add_into_avx2(mix + 2 * done + 8 * i,
                              shuffle_samples_avx2<Bits>(sixteen, shuffles[i]));
        }
    }
    return done;
}

// Resampling. A block is eight output lanes: eight mono frames (each then into both channels)
// or four stereo frames. Each lane's output frame is a fixed offset (a multiple of the step)
// past the block's first; from the block's position, each lane's source frame and fraction.
// How a block's lanes find their samples (a, at the lane's source frame; b, at the next):
//   Paired: a and b as the two 16-bit halves of the lane, by one byte shuffle of sixteen bytes
//           loaded from the block's first source frame on, where those hold every lane's pair;
//           interpolated by one multiply-add with 16-bit weights (the fractions' top bits)
//   Near:   steps of at most one frame: picked by a permute from each of two eight-sample loads
//   Wide:   steps of at most two frames: from four loads
//   Spread: larger steps: gathered
enum class Reach { Paired, Near, Wide, Spread };

// a + (b - a) * fraction / 2^32, rounded down as the reference's 64-bit product and shift: the
// unsigned 32 x 32-bit products of the even and the odd lanes, their high halves, less the
// fraction where b - a is negative (its unsigned reading is 2^32 more).
MIXER_TARGET_AVX2 inline __m256i interpolate_avx2(__m256i a, __m256i b, __m256i fraction) {
    const __m256i d = _mm256_sub_epi32(b, a);
    const __m256i even = _mm256_mul_epu32(d, fraction);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(d, 32), _mm256_srli_epi64(fraction, 32));
    const __m256i high = _mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA);
    const __m256i negative = _mm256_and_si256(_mm256_srai_epi32(d, 31), fraction);
    return _mm256_add_epi32(a, _mm256_sub_epi32(high, negative));
}

// Where every fraction is a multiple of 2^ZEROS (rates such as 22050 and 11025 Hz step by
// multiples of 2^30), the same floor from the fraction's top bits, the weight w = fraction /
// 2^ZEROS, and a shift by s = 32 - ZEROS: (b - a) * w fits 32 bits when w < 2^15 (|b - a| <
// 2^16), and a * (2^s - w) + b * w fits a 16-bit multiply-add when 2^s fits 16 signed bits.
constexpr int32_t COARSE_ZEROS = 17;
constexpr int32_t PAIRED_ZEROS = 18;

MIXER_TARGET_AVX2 inline __m256i interpolate_coarse_avx2(__m256i a, __m256i b, __m256i weight,
                                                         __m128i shift) {
    const __m256i product = _mm256_mullo_epi32(_mm256_sub_epi32(b, a), weight);
    return _mm256_add_epi32(a, _mm256_sra_epi32(product, shift));
}

// The low 16 bits of each lane as a signed value; the low 8 as a sample_at 8-bit value.
MIXER_TARGET_AVX2 inline __m256i low_word_avx2(__m256i lanes) {
    return _mm256_srai_epi32(_mm256_slli_epi32(lanes, 16), 16);
}
MIXER_TARGET_AVX2 inline __m256i low_byte_avx2(__m256i lanes) {
    const __m256i byte = _mm256_and_si256(lanes, _mm256_set1_epi32(0xFF));
    return _mm256_slli_epi32(_mm256_sub_epi32(byte, _mm256_set1_epi32(128)), 8);
}

// Gathered: each gather reads four bytes from a sample on, up to three frames past the last
// lane's source frame.
template <int Bits, int Channels>
MIXER_TARGET_AVX2 inline void gather_pairs_avx2(const uint8_t* start, __m256i frames,
                                                __m256i channels, __m256i& a, __m256i& b) {
    const int* base = reinterpret_cast<const int*>(start);
    if constexpr (Bits == 16 && Channels == 1) { // the two samples in one read
        const __m256i pairs = _mm256_i32gather_epi32(base, _mm256_slli_epi32(frames, 1), 1);
        a = low_word_avx2(pairs);
        b = _mm256_srai_epi32(pairs, 16);
    } else if constexpr (Bits == 16) {
        const __m256i at =
            _mm256_add_epi32(_mm256_slli_epi32(frames, 2), _mm256_add_epi32(channels, channels));
        a = low_word_avx2(_mm256_i32gather_epi32(base, at, 1));
        b = low_word_avx2(_mm256_i32gather_epi32(base + 1, at, 1));
    } else if constexpr (Channels == 1) { // bytes 0 and 1 of one read
        const __m256i pairs = _mm256_i32gather_epi32(base, frames, 1);
        a = low_byte_avx2(pairs);
        b = low_byte_avx2(_mm256_srli_epi32(pairs, 8));
    } else { // bytes 0 and 2 of one read
        const __m256i at = _mm256_add_epi32(_mm256_add_epi32(frames, frames), channels);
        const __m256i pairs = _mm256_i32gather_epi32(base, at, 1);
        a = low_byte_avx2(pairs);
        b = low_byte_avx2(_mm256_srli_epi32(pairs, 16));
    }
}

// Each lane's sample of the `pick`-th of the sixteen samples from `start` on.
template <int Bits>
MIXER_TARGET_AVX2 inline __m256i pick_of_sixteen_avx2(const uint8_t* start, __m256i pick) {
    constexpr size_t EIGHT = 8 * (Bits / 8);
    const __m256i low = _mm256_permutevar8x32_epi32(load_eight_avx2<Bits>(start), pick);
    const __m256i high = _mm256_permutevar8x32_epi32(load_eight_avx2<Bits>(start + EIGHT), pick);
    return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(pick, _mm256_set1_epi32(7)));
}

// The byte shuffle that makes each lane's pair from sixteen bytes: sample `pick` into the low
// 16 bits, the next frame's (`Channels` samples on) into the high; an 8-bit sample into the high
// byte of its half over a zero byte, so that flipping the half's top bit gives sample_at's value.
template <int Bits, int Channels> MIXER_TARGET_AVX2 inline __m256i pair_shuffle_avx2(__m256i pick) {
    if constexpr (Bits == 16) { // bytes 2p, 2p + 1, then 2p + 2C, 2p + 2C + 1
        constexpr int32_t next = 2 * Channels;
        return _mm256_add_epi32(_mm256_mullo_epi32(pick, _mm256_set1_epi32(0x02020202)),
                                _mm256_set1_epi32(0x0100 | next << 16 | (next + 1) << 24));
    } else { // zero, byte p, zero, byte p + C
        return _mm256_add_epi32(_mm256_mullo_epi32(pick, _mm256_set1_epi32(0x01000100)),
                                _mm256_set1_epi32(0x00800080 | Channels << 24));
    }
}

// The lanes' offsets from the block's first output frame: their fractions and whole frames.
struct LaneOffsets {
    __m256i low, high;
};

// What a block's lanes take from the block's position: each lane's weight (its fraction, or its
// coarse weight, or for Paired its two 16-bit weights 2^s - w and w), its source frame past the
// block's first, and where its samples lie among the loaded ones (`pick`, for Paired the shuffle).
struct BlockLanes {
    __m256i weight, frames, pick;
};

template <int Bits, int Channels, Reach Span, bool Coarse>
[[gnu::always_inline]] MIXER_TARGET_AVX2 inline BlockLanes
lanes_of_block_avx2(const LaneOffsets& offsets, __m256i channels, uint32_t fraction0,
                    int32_t zeros) {
    // The lanes' fractions, and their frames past the block's first: the offset's whole frames
    // and one more where adding the fractions carried.
    const __m256i sign = _mm256_set1_epi32(INT32_MIN);
    const __m256i base = _mm256_set1_epi32(static_cast<int32_t>(fraction0));
    const __m256i fraction = _mm256_add_epi32(base, offsets.low);
    const __m256i carried =
        _mm256_cmpgt_epi32(_mm256_xor_si256(base, sign), _mm256_xor_si256(fraction, sign));
    BlockLanes lanes;
    lanes.frames = _mm256_sub_epi32(offsets.high, carried);
    lanes.pick = Channels == 1
                     ? lanes.frames
                     : _mm256_add_epi32(_mm256_add_epi32(lanes.frames, lanes.frames), channels);
    const __m256i weight = Coarse ? _mm256_srl_epi32(fraction, _mm_cvtsi32_si128(zeros)) : fraction;
    lanes.weight = weight;
    if constexpr (Span == Reach::Paired) {
        const __m256i whole = _mm256_set1_epi32(1 << (32 - zeros));
        lanes.weight = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(weight, 16), weight),
                                        whole); // w << 16 | (2^s - w)
        lanes.pick = pair_shuffle_avx2<Bits, Channels>(lanes.pick);
    }
    return lanes;
}

// The farthest frame past a block's first lane's (its last lane's, for Spread) that a block
// reads, plus one.
template <int Bits, int Channels, Reach Span>
constexpr uint64_t BLOCK_READ_FRAMES = Span == Reach::Spread ? 3
                                       : Span == Reach::Wide ? 2 * (8 / Channels)
                                       : Span == Reach::Near ? 8 / Channels
                                                             : 16 / FRAME_BYTES<Bits, Channels>;

template <int Bits, int Channels, Reach Span, bool Coarse>
MIXER_TARGET_AVX2 int32_t resample_blocks_avx2(const MixerVoice& voice, int32_t* mix,
                                               int32_t frames, int32_t zeros) {
    constexpr int32_t BLOCK = 8 / Channels;
    constexpr size_t FRAME = FRAME_BYTES<Bits, Channels>;
    // Each lane's output frame within the block and its channel.
    constexpr int32_t MONO_ORDER[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    uint32_t offset_low[8], offset_high[8];
    int32_t channel[8];
    for (int32_t lane = 0; lane < 8; ++lane) {
        const int32_t frame = Channels == 1 ? MONO_ORDER[lane] : lane / 2;
        const uint64_t offset = static_cast<uint64_t>(frame) * voice.step;
        offset_low[lane] = static_cast<uint32_t>(offset);
        offset_high[lane] = static_cast<uint32_t>(offset >> 32);
        channel[lane] = Channels == 1 ? 0 : lane % 2;
    }
    const LaneOffsets offsets{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(offset_low)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offset_high))};
    const __m256i channels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(channel));
    const __m128i product_shift = _mm_cvtsi32_si128(32 - zeros);
    const uint64_t advance = BLOCK * voice.step;
    // The blocks whose reads stay before the voice's last frame (which holds) and within its
    // samples.
    constexpr uint64_t margin = BLOCK_READ_FRAMES<Bits, Channels, Span>;
    const uint64_t last_lane =
        Span == Reach::Spread ? static_cast<uint64_t>(BLOCK - 1) * voice.step : 0;
    if (voice.frames <= margin) return 0;
    const uint64_t limit = (static_cast<uint64_t>(voice.frames - margin) << 32);
    const uint64_t reach = voice.position + last_lane;
    if (reach >= limit) return 0;
    const uint64_t blocks = std::min<uint64_t>((limit - reach - 1) / advance + 1,
                                               static_cast<uint64_t>(frames / BLOCK));

    uint64_t position = voice.position;
    BlockLanes lanes = lanes_of_block_avx2<Bits, Channels, Span, Coarse>(
        offsets, channels, static_cast<uint32_t>(position), zeros);
    // Where a block spans whole source frames, every block's lanes are the first's.
    const bool same_lanes = (advance & FRACTION_MASK) == 0;
    for (uint64_t block = 0; block < blocks; ++block, position += advance, mix += 2 * BLOCK) {
        if (!same_lanes) {
            lanes = lanes_of_block_avx2<Bits, Channels, Span, Coarse>(
                offsets, channels, static_cast<uint32_t>(position), zeros);
        }
        const uint8_t* start = voice.samples + (position >> 32) * FRAME;
        __m256i values;
        if constexpr (Span == Reach::Paired) {
            __m256i pairs = _mm256_shuffle_epi8(broadcast_sixteen_avx2(start), lanes.pick);
            if constexpr (Bits == 8)
                pairs = _mm256_xor_si256(pairs, _mm256_set1_epi16(static_cast<int16_t>(0x8000)));
            values = _mm256_sra_epi32(_mm256_madd_epi16(pairs, lanes.weight), product_shift);
        } else {
            __m256i a, b;
            if constexpr (Span == Reach::Spread) {
                gather_pairs_avx2<Bits, Channels>(start, lanes.frames, channels, a, b);
            } else if constexpr (Span == Reach::Wide) {
                a = pick_of_sixteen_avx2<Bits>(start, lanes.pick);
                b = pick_of_sixteen_avx2<Bits>(start + FRAME, lanes.pick);
            } else {
                a = _mm256_permutevar8x32_epi32(load_eight_avx2<Bits>(start), lanes.pick);
                b = _mm256_permutevar8x32_epi32(load_eight_avx2<Bits>(start + FRAME), lanes.pick);
            }
            values = Coarse ? interpolate_coarse_avx2(a, b, lanes.weight, product_shift)
                            : interpolate_avx2(a, b, lanes.weight);
        }
        if constexpr (Channels == 1) {
            add_mono_avx2(mix, values);
        } else {
            add_into_avx2(mix, values);
        }
    }
    return static_cast<int32_t>(blocks) * BLOCK;
}

template <int Bits, int Channels, Reach Span>
int32_t resample_by_reach_avx2(const MixerVoice& voice, int32_t* mix, int32_t frames,
                               int32_t zeros) {
    if (zeros >= COARSE_ZEROS)
        return resample_blocks_avx2<Bits, Channels, Span, true>(voice, mix, frames, zeros);
    return resample_blocks_avx2<Bits, Channels, Span, false>(voice, mix, frames, 0);
}

// Paired where the fractions allow it and sixteen bytes from a block's first source frame hold
// every lane's two frames (the block's last lane lies at most two frames short of their end);
// else by the step.
template <int Bits, int Channels>
int32_t resample_avx2(const MixerVoice& voice, int32_t* mix, int32_t frames) {
    const uint64_t fractions = (voice.step | voice.position) & FRACTION_MASK;
    const int32_t zeros = fractions == 0 ? 32 : __builtin_ctzll(fractions);
    constexpr uint64_t held = 16 / FRAME_BYTES<Bits, Channels>;
    const uint64_t last_lane_frame =
        (static_cast<uint64_t>(8 / Channels - 1) * voice.step + FRACTION_MASK) >> 32;
    if (zeros >= PAIRED_ZEROS && last_lane_frame + 2 <= held) {
        return resample_blocks_avx2<Bits, Channels, Reach::Paired, true>(voice, mix, frames, zeros);
    }
    if (voice.step <= ONE_FRAME)
        return resample_by_reach_avx2<Bits, Channels, Reach::Near>(voice, mix, frames, zeros);
    if (voice.step <= 2 * ONE_FRAME)
        return resample_by_reach_avx2<Bits, Channels, Reach::Wide>(voice, mix, frames, zeros);
    return resample_by_reach_avx2<Bits, Channels, Reach::Spread>(voice, mix, frames, zeros);
}

const MixerKernels avx2_kernels{
    "avx2",
    {{mix_same_rate<8, 1, add_blocks_avx2<8, 1>>, mix_same_rate<8, 2, add_blocks_avx2<8, 2>>},
     {mix_same_rate<16, 1, add_blocks_avx2<16, 1>>, mix_same_rate<16, 2, add_blocks_avx2<16, 2>>}},
    {{mix_resampled<8, 1, resample_avx2<8, 1>>, mix_resampled<8, 2, resample_avx2<8, 2>>},
     {mix_resampled<16, 1, resample_avx2<16, 1>>, mix_resampled<16, 2, resample_avx2<16, 2>>}},
    saturate_sse2,
};

bool processor_runs_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0; // which also asks that the system saves YMM
}

#endif // __SSE2__

} // namespace

void mixer_kernels_mix(const MixerKernels& set, MixerVoice* voice, int32_t* mix, int32_t frames) {
    const bool same_rate = voice->step == ONE_FRAME && (voice->position & FRACTION_MASK) == 0;
    const MixerVoiceKernel(&forms)[2][2] = same_rate ? set.same_rate : set.resampled;
    forms[voice->bits != 8][voice->channels == 2](voice, mix, frames);
}

const MixerKernels* const* mixer_kernels_available() {
#ifdef __SSE2__
    static const MixerKernels* const with_avx2[] = {&scalar_kernels, &sse2_kernels, &avx2_kernels,
                                                    nullptr};
    static const MixerKernels* const with_sse2[] = {&scalar_kernels, &sse2_kernels, nullptr};
    static const bool avx2 = processor_runs_avx2();
    return avx2 ? with_avx2 : with_sse2;
#else
    static const MixerKernels* const scalar_only[] = {&scalar_kernels, nullptr};
    return scalar_only;
#endif
}

const MixerKernels& mixer_kernels() {
    static const MixerKernels* const best = [] {
        const MixerKernels* const* sets = mixer_kernels_available();
        while (sets[1]) ++sets;
        return *sets;
    }();
    return *best;
}
