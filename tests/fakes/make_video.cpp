// Writes the test video: MPEG-4 Visual pictures (the mpeg4 codec) in an MP4 file, a white square moving from the
// left edge to the right over a dark background, so every frame differs and shows its number.
//   zv_make_video OUT.mp4 [--size WxH] [--seconds S] [--fps N] [--audio] [--no-video] [--index-first]
// Frame i of n has its square's left edge at x = i * (W - 32) / (n - 1), rows H/2 - 16 .. H/2 + 15.
// --audio adds a stereo AAC tone track; --no-video writes that track alone; --index-first puts the
// sample index before the media data, so a file cut short still opens.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kSquare = 32;

struct Options {
  std::string out;
  int w = 320, h = 240, fps = 25;
  double seconds = 2.0;
  bool audio = false, video = true, indexFirst = false;
};

struct Track {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  ~Track() {
    av_frame_free(&frame);
    avcodec_free_context(&codec);
  }
};

bool Fail(const char* what, int rc = 0) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  if (rc) av_strerror(rc, buf, sizeof buf);
  std::fprintf(stderr, "zv_make_video: %s %s\n", what, buf);
  return false;
}

// Sends one frame (nullptr: the end) and writes every packet the encoder gives back.
bool Encode(AVFormatContext* fmt, Track& t, AVFrame* frame) {
  int rc = avcodec_send_frame(t.codec, frame);
  if (rc < 0) return Fail("encode", rc);
  AVPacket* pkt = av_packet_alloc();
  for (;;) {
    rc = avcodec_receive_packet(t.codec, pkt);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    if (rc < 0) {
      av_packet_free(&pkt);
      return Fail("encode", rc);
    }
    // A video packet lasts one frame; without it the muxer would cut the last frame off the edit list.
    if (pkt->duration <= 0 && t.codec->codec_type == AVMEDIA_TYPE_VIDEO) pkt->duration = 1;
    av_packet_rescale_ts(pkt, t.codec->time_base, t.stream->time_base);
    pkt->stream_index = t.stream->index;
    rc = av_interleaved_write_frame(fmt, pkt);
    if (rc < 0) {
      av_packet_free(&pkt);
      return Fail("write", rc);
    }
  }
  av_packet_free(&pkt);
  return true;
}

bool OpenVideo(AVFormatContext* fmt, const Options& o, Track& t) {
  const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!enc) return Fail("no MPEG-4 encoder");
  t.stream = avformat_new_stream(fmt, nullptr);
  t.codec = avcodec_alloc_context3(enc);
  if (!t.stream || !t.codec) return Fail("out of memory");
  t.codec->width = o.w;
  t.codec->height = o.h;
  t.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  t.codec->time_base = AVRational{1, o.fps};
  t.codec->framerate = AVRational{o.fps, 1};
  t.codec->gop_size = 12;
  t.codec->flags |= AV_CODEC_FLAG_QSCALE;
  t.codec->global_quality = FF_QP2LAMBDA * 3;
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) t.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(t.codec, enc, nullptr);
  if (rc < 0) return Fail("open MPEG-4 encoder", rc);
  avcodec_parameters_from_context(t.stream->codecpar, t.codec);
  t.stream->time_base = t.codec->time_base;
  t.frame = av_frame_alloc();
  t.frame->format = t.codec->pix_fmt;
  t.frame->width = o.w;
  t.frame->height = o.h;
  rc = av_frame_get_buffer(t.frame, 0);
  return rc >= 0 || Fail("picture buffer", rc);
}

bool OpenAudio(AVFormatContext* fmt, Track& t) {
  const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!enc) return Fail("no AAC encoder");
  t.stream = avformat_new_stream(fmt, nullptr);
  t.codec = avcodec_alloc_context3(enc);
  if (!t.stream || !t.codec) return Fail("out of memory");
  t.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
  t.codec->sample_rate = 44100;
  t.codec->bit_rate = 64000;
  av_channel_layout_default(&t.codec->ch_layout, 2);
  t.codec->time_base = AVRational{1, 44100};
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) t.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(t.codec, enc, nullptr);
  if (rc < 0) return Fail("open AAC encoder", rc);
  avcodec_parameters_from_context(t.stream->codecpar, t.codec);
  t.stream->time_base = t.codec->time_base;
  t.frame = av_frame_alloc();
  t.frame->format = t.codec->sample_fmt;
  t.frame->nb_samples = t.codec->frame_size;
  t.frame->sample_rate = t.codec->sample_rate;
  av_channel_layout_copy(&t.frame->ch_layout, &t.codec->ch_layout);
  rc = av_frame_get_buffer(t.frame, 0);
  return rc >= 0 || Fail("sound buffer", rc);
}

void Paint(AVFrame* f, int i, int n) {
  const int w = f->width, h = f->height;
  const int left = n > 1 ? i * (w - kSquare) / (n - 1) : 0;
  const int top = h / 2 - kSquare / 2;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = f->data[0] + y * f->linesize[0];
    for (int x = 0; x < w; ++x) {
      const bool in = x >= left && x < left + kSquare && y >= top && y < top + kSquare;
      row[x] = in ? 235 : 40;
    }
  }
  for (int p = 1; p <= 2; ++p) {
    for (int y = 0; y < h / 2; ++y) std::memset(f->data[p] + y * f->linesize[p], 128, size_t(w / 2));
  }
}

bool WriteTracks(AVFormatContext* fmt, const Options& o) {
  Track video, audio;
  const int frames = int(std::lround(o.seconds * o.fps));
  const int64_t samples = std::llround(o.seconds * 44100);
  if ((o.video && !OpenVideo(fmt, o, video)) || (o.audio && !OpenAudio(fmt, audio))) return false;
  int rc = avio_open(&fmt->pb, o.out.c_str(), AVIO_FLAG_WRITE);
  if (rc < 0) return Fail("open output", rc);
  AVDictionary* muxOptions = nullptr;
  if (o.indexFirst) av_dict_set(&muxOptions, "movflags", "faststart", 0);
  rc = avformat_write_header(fmt, &muxOptions);
  av_dict_free(&muxOptions);
  if (rc < 0) return Fail("write header", rc);
  int vi = 0;
  int64_t ai = 0;
  // Interleaved by time, as an ordinary recording is.
  while ((o.video && vi < frames) || (o.audio && ai < samples)) {
    const double vt = double(vi) / o.fps, at = double(ai) / 44100;
    if (o.video && vi < frames && (!o.audio || ai >= samples || vt <= at)) {
      if (av_frame_make_writable(video.frame) < 0) return Fail("picture buffer");
      Paint(video.frame, vi, frames);
      video.frame->pts = vi++;
      if (!Encode(fmt, video, video.frame)) return false;
    } else {
      if (av_frame_make_writable(audio.frame) < 0) return Fail("sound buffer");
      for (int c = 0; c < 2; ++c) {
        auto* s = reinterpret_cast<float*>(audio.frame->data[c]);
        for (int k = 0; k < audio.frame->nb_samples; ++k)
          s[k] = 0.2f * float(std::sin(2 * M_PI * 440 * double(ai + k) / 44100));
      }
      audio.frame->pts = ai;
      ai += audio.frame->nb_samples;
      if (!Encode(fmt, audio, audio.frame)) return false;
    }
  }
  if ((o.video && !Encode(fmt, video, nullptr)) || (o.audio && !Encode(fmt, audio, nullptr))) return false;
  rc = av_write_trailer(fmt);
  return rc >= 0 || Fail("write trailer", rc);
}

bool Write(const Options& o) {
  AVFormatContext* fmt = nullptr;
  const int rc = avformat_alloc_output_context2(&fmt, nullptr, "mp4", o.out.c_str());
  if (rc < 0 || !fmt) return Fail("mp4 muxer", rc);
  const bool ok = WriteTracks(fmt, o);
  if (fmt->pb) avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--size" && more) {
      if (std::sscanf(argv[++i], "%dx%d", &o.w, &o.h) != 2) o.w = 0;
    } else if (a == "--seconds" && more) {
      o.seconds = std::atof(argv[++i]);
    } else if (a == "--fps" && more) {
      o.fps = std::atoi(argv[++i]);
    } else if (a == "--audio") {
      o.audio = true;
    } else if (a == "--index-first") {
      o.indexFirst = true;
    } else if (a == "--no-video") {
      o.video = false;
      o.audio = true;
    } else if (o.out.empty() && !a.starts_with("--")) {
      o.out = a;
    } else {
      o.out.clear();
      break;
    }
  }
  if (o.out.empty() || o.w < kSquare || o.h < kSquare || o.w > 4096 || o.h > 4096 || o.w % 2 || o.h % 2 || o.fps < 1 ||
      o.fps > 120 || !(o.seconds > 0 && o.seconds <= 600)) {
    std::fprintf(stderr,
                 "usage: %s OUT.mp4 [--size WxH] [--seconds S] [--fps N] [--audio] [--no-video] [--index-first]\n",
                 argv[0]);
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  return Write(o) ? 0 : 1;
}
