/*
 * Reads a sound file through libsndfile and hands out its frames in the sample type, channel count
 * and rate the caller chose. Each step of a read takes a chunk of floats from the file, maps its
 * channels to the caller's, and passes it through a libswresample context that converts rate and
 * sample type. That context holds samples back between reads, so opening, seeking and changing the
 * client format all build it anew. Until a file is open, setting the format, seeking and reading
 * return kFileNotOpenErr.
 */
#include "platform/audio/AudioFileReader.h"

#include <sndfile.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace audio {
namespace {

constexpr int kMaxChannels = 8;
constexpr int kChunkFrames = 4096;  // file frames read per step

// The encodings with a fixed sample width; a subtype that is not in the table is described as
// compressed.
struct SubtypeBits { int subtype; uint32_t bits; bool isFloat; };
constexpr SubtypeBits kSubtypes[] = {
    {SF_FORMAT_PCM_S8, 8, false}, {SF_FORMAT_PCM_U8, 8, false}, {SF_FORMAT_PCM_16, 16, false},
    {SF_FORMAT_PCM_24, 24, false}, {SF_FORMAT_PCM_32, 32, false}, {SF_FORMAT_FLOAT, 32, true},
    {SF_FORMAT_DOUBLE, 64, true},
};

StreamDescription DescribeFile(const SF_INFO& info)
{
    StreamDescription format;
    format.sampleRate = info.samplerate;
    format.channelsPerFrame = static_cast<uint32_t>(info.channels);
    format.framesPerPacket = 1;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const auto* known = std::find_if(std::begin(kSubtypes), std::end(kSubtypes),
                                     [subtype](const SubtypeBits& s) { return s.subtype == subtype; });
    if (known == std::end(kSubtypes)) {
        // Bit and byte sizes stay at their defaults here, since a compressed sample has no fixed
        // width.
        format.formatID = subtype == SF_FORMAT_IMA_ADPCM ? kFormatIMA4 : FourChar("sndf");  // compressed
        return format;
    }
    format.formatID = kFormatLinearPCM;
    format.bitsPerChannel = known->bits;
    format.formatFlags = kFormatFlagIsPacked | (known->isFloat ? kFormatFlagIsFloat : kFormatFlagIsSignedInteger);
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_AIFF || major == SF_FORMAT_AU || major == SF_FORMAT_SD2 || major == SF_FORMAT_CAF) {
        format.formatFlags |= kFormatFlagIsBigEndian;
    }
    // One packet is one frame: 24-bit stereo gives 24 / 8 * 2 = 6 bytes for both.
    format.bytesPerFrame = format.bytesPerPacket = known->bits / 8 * format.channelsPerFrame;
    return format;
}

// An empty result means the format is refused. Samples must be interleaved, because read fills a
// single buffer through one output pointer. Integers may have 8 or 16 bits and floats 32 or 64, so
// a 24-bit or 32-bit integer client is turned down.
std::optional<AVSampleFormat> ClientSampleFormat(const StreamDescription& client)
{
    if (client.formatID != kFormatLinearPCM || (client.formatFlags & kFormatFlagIsNonInterleaved)) return std::nullopt;
    const bool isFloat = client.formatFlags & kFormatFlagIsFloat;
    switch (client.bitsPerChannel) {
    case 8: return isFloat ? std::nullopt : std::optional(AV_SAMPLE_FMT_U8);
    case 16: return isFloat ? std::nullopt : std::optional(AV_SAMPLE_FMT_S16);
    case 32: return isFloat ? std::optional(AV_SAMPLE_FMT_FLT) : std::nullopt;
    case 64: return isFloat ? std::optional(AV_SAMPLE_FMT_DBL) : std::nullopt;
    default: return std::nullopt;
    }
}

// Keeps the file's rate and channels and changes only the sample type, to 16-bit integers: a
// stereo file gets frames of 4 bytes.
StreamDescription DefaultClient(const StreamDescription& file)
{
    StreamDescription client;
    client.sampleRate = file.sampleRate;
    client.formatID = kFormatLinearPCM;
    client.formatFlags = kFormatFlagIsSignedInteger | kFormatFlagIsPacked;
    client.channelsPerFrame = file.channelsPerFrame;
    client.bitsPerChannel = 16;
    client.framesPerPacket = 1;
    client.bytesPerFrame = client.bytesPerPacket = 2 * client.channelsPerFrame;
    return client;
}

// Mono goes to every output channel at full level, many channels to mono as their mean;
// otherwise channels are taken in order and missing ones are silent.
void RemapChannels(const float* in, int inChannels, float* out, int outChannels, int frames)
{
    for (int f = 0; f < frames; ++f) {
        const float* src = in + static_cast<ptrdiff_t>(f) * inChannels;
        float* dst = out + static_cast<ptrdiff_t>(f) * outChannels;
        if (inChannels == outChannels) {
            std::copy(src, src + inChannels, dst);
        } else if (inChannels == 1) {
            std::fill(dst, dst + outChannels, src[0]);
        } else if (outChannels == 1) {
            float sum = 0;
            for (int c = 0; c < inChannels; ++c) sum += src[c];
            // The mean keeps the result within the range of its inputs: two channels at 0.8 give
            // 0.8, where a sum would give 1.6.
            dst[0] = sum / static_cast<float>(inChannels);
        } else {
            // Two channels into four give left, right and two silent ones; six into two keep the
            // first two and drop the rest.
            for (int c = 0; c < outChannels; ++c) dst[c] = c < inChannels ? src[c] : 0.0f;
        }
    }
}

}  // namespace

// Holds raw library handles that its own destruction does not release; AudioFileReader::close does
// that.
struct AudioFileReader::State {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    StreamDescription fileFormat;
    StreamDescription client;
    AVSampleFormat clientSampleFormat = AV_SAMPLE_FMT_S16;
    SwrContext* resampler = nullptr;
    std::vector<float> fileFrames;    // one chunk as read
    std::vector<float> mappedFrames;  // the same in the client's channels
    // Set when the file gives no more frames, though the resampler may still hold some.
    bool endOfFile = false;
    // Set once the resampler's tail is out too; reads then return no frames until the resampler is
    // rebuilt.
    bool flushed = false;

    // Builds the resampler for the current client format, dropping any samples the old one held,
    // and clears both end flags. The file's read position is not touched. On failure resampler is
    // left null.
    Status makeResampler()
    {
        swr_free(&resampler);
        const int channels = static_cast<int>(client.channelsPerFrame);
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        // Both sides get the client's channel layout, because read maps the channels before the
        // samples arrive here; only the rate and sample type differ.
        const int result = swr_alloc_set_opts2(&resampler, &layout, clientSampleFormat, static_cast<int>(client.sampleRate),
                                               &layout, AV_SAMPLE_FMT_FLT, info.samplerate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (result < 0 || swr_init(resampler) < 0) {
            swr_free(&resampler);
            return kUnsupportedDataFormatErr;
        }
        endOfFile = flushed = false;
        return kNoErr;
    }
};

AudioFileReader::AudioFileReader() : state_(std::make_unique<State>()) {}
AudioFileReader::~AudioFileReader() { close(); }

Status AudioFileReader::open(const std::string& path)
{
    // The previous file is closed first, even if the new one then turns out not to open.
    close();
    struct stat st {};
    // Checked apart from sf_open, whose null result alone would not tell a missing or forbidden
    // file from one that is not audio.
    if (::stat(path.c_str(), &st) != 0) return errno == EACCES ? kPermissionsErr : kFileNotFoundErr;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return kInvalidFileErr;
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1) {
        // The handle is not yet in state_, so close() would not find it.
        sf_close(file);
        return kUnsupportedDataFormatErr;
    }
    state_->file = file;
    state_->info = info;
    state_->fileFormat = DescribeFile(info);
    // A client format set for an earlier file does not carry over.
    state_->client = DefaultClient(state_->fileFormat);
    state_->clientSampleFormat = AV_SAMPLE_FMT_S16;
    // Samples are read as floats: libsndfile scales every integer width to -1..1.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return state_->makeResampler();
}

// May be called repeatedly; without an open file it returns kNoErr. The file and client
// descriptions keep their last values, so only isOpen tells whether they belong to an open file.
Status AudioFileReader::close()
{
    swr_free(&state_->resampler);
    if (!state_->file) return kNoErr;
    const int result = sf_close(state_->file);
    state_->file = nullptr;
    return result == 0 ? kNoErr : kUnspecifiedErr;
}

bool AudioFileReader::isOpen() const { return state_->file != nullptr; }
StreamDescription AudioFileReader::fileFormat() const { return state_->fileFormat; }
StreamDescription AudioFileReader::clientFormat() const { return state_->client; }

Status AudioFileReader::setClientFormat(const StreamDescription& client)
{
    if (!state_->file) return kFileNotOpenErr;
    const auto sampleFormat = ClientSampleFormat(client);
    // The rate test is written as a negated range so that a NaN, which fails both comparisons, is
    // refused as well.
    if (!sampleFormat || client.channelsPerFrame < 1 || client.channelsPerFrame > kMaxChannels ||
        !(client.sampleRate >= 1000 && client.sampleRate <= 384000)) {
        return kUnsupportedDataFormatErr;
    }
    // Kept so that a format the resampler cannot serve leaves the reader with its earlier one.
    const StreamDescription previous = state_->client;
    const AVSampleFormat previousFormat = state_->clientSampleFormat;
    state_->client = client;
    state_->clientSampleFormat = *sampleFormat;
    if (Status status = state_->makeResampler()) {
        state_->client = previous;
        state_->clientSampleFormat = previousFormat;
        // The failed attempt has already freed the old resampler, so it is built again for the
        // restored format.
        state_->makeResampler();
        return status;
    }
    return kNoErr;
}

// Counts frames at the file's own rate, not the client's: 44100 frames of a 44100 Hz file come out
// of read as about 22050 for a 22050 Hz client.
Status AudioFileReader::lengthFrames(int64_t* frames) const
{
    if (!state_->file) return kFileNotOpenErr;
    *frames = state_->info.frames;
    return kNoErr;
}

Status AudioFileReader::seek(int64_t fileFrame)
{
    if (!state_->file) return kFileNotOpenErr;
    if (fileFrame < 0) return kParamErr;
    // The position is in file frames too. One past the end becomes the end, from where reads
    // return no frames.
    if (sf_seek(state_->file, std::min<int64_t>(fileFrame, state_->info.frames), SEEK_SET) < 0) return kInvalidFileErr;
    return state_->makeResampler();  // nothing of the old position may come out after the seek
}

// On entry *frames is the number wanted, on return the number delivered, in client frames. It is
// set to 0 before anything can fail, so an error reports no frames even if part of the buffer was
// filled. The end of the file is not an error: the call returns kNoErr with fewer frames, and
// finally with 0.
Status AudioFileReader::read(uint32_t* frames, void* buffer, size_t bufferBytes)
{
    if (!frames || !buffer) return kParamErr;
    const uint32_t wanted = *frames;
    *frames = 0;
    State& s = *state_;
    if (!s.file) return kFileNotOpenErr;
    const int outChannels = static_cast<int>(s.client.channelsPerFrame);
    const size_t frameBytes = static_cast<size_t>(outChannels) * (s.client.bitsPerChannel / 8);
    // Only whole frames that fit are produced: 10 bytes with 4-byte frames leave room for 2.
    const auto room = static_cast<uint32_t>(std::min<size_t>(wanted, bufferBytes / frameBytes));
    auto* out = static_cast<uint8_t*>(buffer);
    // Output frames for each input frame: 2 when a 22050 Hz file is read at 44100 Hz.
    const double ratio = s.client.sampleRate / s.info.samplerate;

    uint32_t produced = 0;
    const uint8_t* noInput[1] = {nullptr};  // non-null with no frames: "give what you hold", not "flush"
    while (produced < room && !s.flushed) {
        uint8_t* target = out + produced * frameBytes;
        const int space = static_cast<int>(room - produced);
        // Output held back from earlier input comes first; at the end the filter's tail.
        const int held = swr_convert(s.resampler, &target, space, s.endOfFile ? nullptr : noInput, 0);
        if (held < 0) return kUnspecifiedErr;
        if (held > 0) {
            produced += static_cast<uint32_t>(held);
            // Goes round again, as there may be more held back and the space left has shrunk.
            continue;
        }
        // Nothing came out although the input has ended, so the tail is used up.
        if (s.endOfFile) {
            s.flushed = true;
            break;
        }
        // No more input than the space left can take, so nothing piles up in the filter.
        const int inFrames = std::clamp(static_cast<int>(space / ratio), 1, kChunkFrames);
        // With a ratio of 2 and space for 1000 frames, 500 are read. At least 1 is read even when
        // space / ratio is below 1, or the loop would take an empty read for the end of the file.
        s.fileFrames.resize(static_cast<size_t>(inFrames * s.info.channels));
        const sf_count_t got = sf_readf_float(s.file, s.fileFrames.data(), inFrames);
        if (got < 0) return kInvalidFileErr;
        if (got == 0) {
            // Not finished yet: the next pass calls the resampler with null input, which makes it
            // give up its tail.
            s.endOfFile = true;
            continue;
        }
        s.mappedFrames.resize(static_cast<size_t>(got * outChannels));
        RemapChannels(s.fileFrames.data(), s.info.channels, s.mappedFrames.data(), outChannels, static_cast<int>(got));
        const auto* in = reinterpret_cast<const uint8_t*>(s.mappedFrames.data());
        const int converted = swr_convert(s.resampler, &target, space, &in, static_cast<int>(got));
        if (converted < 0) return kUnspecifiedErr;
        // This can add 0 while the filter is still filling; the loop then reads more input.
        produced += static_cast<uint32_t>(converted);
    }
    *frames = produced;
    return kNoErr;
}

std::optional<std::string> AudioFileReader::info(const std::string& key) const
{
    if (!state_->file) return std::nullopt;
    // libsndfile's string kinds start at 1, so 0 can stand for a key that is not known here.
    const int kind = key == "title" ? SF_STR_TITLE : key == "artist" ? SF_STR_ARTIST : key == "album" ? SF_STR_ALBUM : 0;
    if (!kind) return std::nullopt;
    const char* value = sf_get_string(state_->file, kind);
    if (!value) return std::nullopt;
    // Copied, because the text belongs to the open file and goes away when that is closed.
    return std::string(value);
}

}  // namespace audio
