#include "engine/render/PngEncoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <thread>

namespace engine {

namespace {

// Deflate's own limits: matches of 3 to 258 bytes at most 32 KiB back.
constexpr int kMinMatch = 4;  // a 4-byte hash finds matches quickly; 3-byte ones gain little on pictures
constexpr int kMaxMatch = 258;
constexpr int kWindow = 32768;
constexpr int kHashBits = 15;
// Bands of at least this many rows, at most this many at once: four cores encode a 1280×720 screen in a
// quarter of the time, and a small picture stays one band.
constexpr int kRowsPerBand = 90;
constexpr int kMaxBands = 4;
// A page has no threads to spare (the web build has none): there the bands are encoded one after another.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

uint32_t reverseBits(uint32_t code, int length) {
    uint32_t r = 0;
    for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
    return r;
}

// Deflate's fixed codes (RFC 1951, 3.2.6), bit-reversed because Huffman codes go out first bit first while
// the stream is filled from the least significant bit.
struct FixedCodes {
    uint16_t literal[288];
    uint8_t literalBits[288];
    uint8_t distance[30];
    uint8_t lengthSymbol[kMaxMatch + 1];  // length → index into kLengthBase
    uint8_t distanceSymbol[512];          // (distance − 1) below 256, else 256 + ((distance − 1) >> 7)

    FixedCodes() {
        for (int s = 0; s < 288; ++s) {
            int bits = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            uint32_t code = s < 144   ? 0x30 + s
                            : s < 256 ? 0x190 + (s - 144)
                            : s < 280 ? s - 256
                                      : 0xC0 + (s - 280);
            literal[s] = static_cast<uint16_t>(reverseBits(code, bits));
            literalBits[s] = static_cast<uint8_t>(bits);
        }
        for (int s = 0; s < 30; ++s)
            distance[s] = static_cast<uint8_t>(reverseBits(static_cast<uint32_t>(s), 5));
        for (int len = 3, s = 0; len <= kMaxMatch; ++len) {
            while (s + 1 < 29 && kLengthBase[static_cast<size_t>(s + 1)] <= len) ++s;
            lengthSymbol[len] = static_cast<uint8_t>(s);
        }
        for (int d = 1, s = 0; d <= kWindow; ++d) {
            while (s + 1 < 30 && kDistanceBase[static_cast<size_t>(s + 1)] <= d) ++s;
            if (d <= 256)
                distanceSymbol[d - 1] = static_cast<uint8_t>(s);
            else
                distanceSymbol[256 + ((d - 1) >> 7)] = static_cast<uint8_t>(s);
        }
    }
    int symbolOfDistance(int d) const {
        return d <= 256 ? distanceSymbol[d - 1] : distanceSymbol[256 + ((d - 1) >> 7)];
    }
};

const FixedCodes& fixedCodes() {
    static const FixedCodes codes;
    return codes;
}

class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(uint32_t bits, int count) {
        acc_ |= static_cast<uint64_t>(bits) << used_;
        used_ += count;
        if (used_ >= 32) {
            for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(acc_ >> (8 * i)));
            acc_ >>= 32;
            used_ -= 32;
        }
    }
    void finish() {
        while (used_ > 0) {
            out_.push_back(static_cast<uint8_t>(acc_));
            acc_ >>= 8;
            used_ -= 8;
        }
        used_ = 0;
    }

  private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int used_ = 0;
};

uint32_t read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

/// `data` as one fixed-code deflate block (RFC 1951) appended to `out`. A block that is not the `last` is
/// followed by an empty stored block, which ends it on a whole byte: bands deflated apart join end to end.
void deflateBand(const uint8_t* p, size_t size, bool last, std::vector<uint8_t>& out) {
    const FixedCodes& codes = fixedCodes();
    BitWriter bits(out);
    bits.put(last ? 1 : 0, 1);
    bits.put(1, 2);  // fixed codes
    std::vector<int32_t> head(size_t{1} << kHashBits, -1);
    const int n = static_cast<int>(size);
    int i = 0;
    while (i < n) {
        int length = 0, distance = 0;
        if (i + kMinMatch <= n) {
            uint32_t word = read32(p + i);
            uint32_t h = (word * 2654435761u) >> (32 - kHashBits);
            int candidate = head[h];
            head[h] = i;
            if (candidate >= 0 && i - candidate <= kWindow && read32(p + candidate) == word) {
                int limit = std::min(kMaxMatch, n - i);
                length = kMinMatch;
                // Eight bytes at a time: most matches of a flat picture run the whole 258 bytes.
                while (length + 8 <= limit) {
                    uint64_t a, b;
                    std::memcpy(&a, p + candidate + length, 8);
                    std::memcpy(&b, p + i + length, 8);
                    if (a != b) break;
                    length += 8;
                }
                while (length < limit && p[candidate + length] == p[i + length]) ++length;
                distance = i - candidate;
            }
        }
        if (length >= kMinMatch) {
            int ls = codes.lengthSymbol[length];
            bits.put(codes.literal[257 + ls], codes.literalBits[257 + ls]);
            if (kLengthExtra[static_cast<size_t>(ls)])
                bits.put(static_cast<uint32_t>(length - kLengthBase[static_cast<size_t>(ls)]),
                         kLengthExtra[static_cast<size_t>(ls)]);
            int ds = codes.symbolOfDistance(distance);
            bits.put(codes.distance[ds], 5);
            if (kDistanceExtra[static_cast<size_t>(ds)])
                bits.put(static_cast<uint32_t>(distance - kDistanceBase[static_cast<size_t>(ds)]),
                         kDistanceExtra[static_cast<size_t>(ds)]);
            i += length;
        } else {
            bits.put(codes.literal[p[i]], codes.literalBits[p[i]]);
            ++i;
        }
    }
    bits.put(codes.literal[256], codes.literalBits[256]);  // end of block
    if (!last) {
        bits.put(0, 3);  // a stored block, not the last
        bits.finish();
        out.insert(out.end(), {0x00, 0x00, 0xFF, 0xFF});  // of no bytes
    }
    bits.finish();
}

/// Adler-32 (RFC 1950) of `size` bytes; 5552 bytes is the most that can be summed before the modulo.
uint32_t adler32(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t at = 0; at < size;) {
        size_t end = std::min(size, at + 5552);
        for (; at < end; ++at) {
            a += data[at];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

/// The Adler-32 of two pieces one after the other, from the sums of each and the length of the second.
uint32_t adler32Join(uint32_t first, uint32_t second, size_t secondSize) {
    constexpr uint64_t kBase = 65521;
    uint64_t a1 = first & 0xFFFF, b1 = first >> 16, a2 = second & 0xFFFF, b2 = second >> 16;
    uint64_t a = (a1 + a2 + kBase - 1) % kBase;
    uint64_t b = (b1 + b2 + (secondSize % kBase) * ((a1 + kBase - 1) % kBase)) % kBase;
    return static_cast<uint32_t>(b << 16 | a);
}

uint32_t crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> encodePng(const PngPixels& image) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels || image.pitch < image.width * 4) return {};
    const int channels = image.alpha ? 4 : 3;
    const size_t rowBytes = static_cast<size_t>(image.width) * static_cast<size_t>(channels) + 1;
    std::vector<uint8_t> filtered(static_cast<size_t>(image.height) * rowBytes);

    // Bands of rows are filtered and deflated apart, each on a thread of its own; a band never refers back
    // into the one before it, which costs next to nothing on pictures a hundred rows high.
    struct Band {
        int y0 = 0, y1 = 0;
        std::vector<uint8_t> deflated;
        uint32_t adler = 1;
    };
    const int count = std::clamp(image.height / kRowsPerBand, 1, kMaxBands);
    std::vector<Band> bands(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        bands[static_cast<size_t>(i)].y0 = image.height * i / count;
        bands[static_cast<size_t>(i)].y1 = image.height * (i + 1) / count;
    }
    auto encodeBand = [&](Band& band, bool last) {
        for (int y = band.y0; y < band.y1; ++y) {
            const auto* src =
                reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(image.pixels) +
                                                  static_cast<size_t>(y) * static_cast<size_t>(image.pitch));
            // Filter type 1 ("Sub"): every byte minus the same channel of the pixel to its left.
            uint8_t* out = filtered.data() + static_cast<size_t>(y) * rowBytes;
            *out++ = 1;
            uint32_t left = 0;
            for (int x = 0; x < image.width; ++x) {
                uint32_t px = src[x];
                *out++ = static_cast<uint8_t>((px >> 16) - (left >> 16));
                *out++ = static_cast<uint8_t>((px >> 8) - (left >> 8));
                *out++ = static_cast<uint8_t>(px - left);
                if (image.alpha) *out++ = static_cast<uint8_t>((px >> 24) - (left >> 24));
                left = px;
            }
        }
        const uint8_t* start = filtered.data() + static_cast<size_t>(band.y0) * rowBytes;
        const size_t size = static_cast<size_t>(band.y1 - band.y0) * rowBytes;
        band.deflated.reserve(size / 8);
        deflateBand(start, size, last, band.deflated);
        band.adler = adler32(start, size);
    };
    std::vector<std::thread> workers;
    for (int i = 1; i < count; ++i)
        if (kThreads)
            workers.emplace_back(encodeBand, std::ref(bands[static_cast<size_t>(i)]), i + 1 == count);
    encodeBand(bands[0], count == 1);
    for (int i = 1; i < count && !kThreads; ++i) encodeBand(bands[static_cast<size_t>(i)], i + 1 == count);
    for (std::thread& t : workers) t.join();

    // Deflate with a 32 KiB window at the fastest level; 0x78 × 256 + 0x01 is a multiple of 31, as the
    // header's check asks.
    std::vector<uint8_t> compressed = {0x78, 0x01};
    uint32_t adler = 1;
    for (const Band& band : bands) {
        compressed.insert(compressed.end(), band.deflated.begin(), band.deflated.end());
        adler = adler32Join(adler, band.adler, static_cast<size_t>(band.y1 - band.y0) * rowBytes);
    }
    put32(compressed, adler);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(image.width));
    put32(header, static_cast<uint32_t>(image.height));
    // 8 bits per channel, truecolour (with alpha or not), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, static_cast<uint8_t>(image.alpha ? 6 : 2), 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", compressed);
    chunk(png, "IEND", {});
    return png;
}

}  // namespace engine
