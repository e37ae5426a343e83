#include "framework/SoundOutput.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace fw {

namespace {

using namespace std::chrono_literals;

// How far ahead of the server the mix is written, and how much more the server asks for at a time: few
// wake-ups, and a mix that outlasts a busy machine's delays. A new play does not wait behind what was written:
// it is laid into the part the server has not read yet, a little after where it reads. The server keeps its
// own buffer at the difference of the first and twice the second: PulseAudio's sink wakes that often, so the
// two must not come close (with a request of half the buffer, its null sink wakes every half millisecond and
// costs a tenth of a core even while the stream is corked). Each request costs both sides a wake-up or two,
// so it is as long as the first sound after a quiet spell allows: from half a second ahead on, PipeWire
// starts a stream that is uncorked a quantum or two later (34-44 ms where 400 ms and less give 24).
constexpr auto kAhead = 400ms;
constexpr auto kRequest = 190ms;
// PulseAudio's sink reads up to its own buffer ahead of where it plays, a different part of it at each
// moment, so where it reads may run that far past the estimate: the buffer stays at half of kMargin (at
// 20 ms, a play now and then landed where the sink had read already, and lost its start). PipeWire reads a
// period at a time whatever the buffer: there the shorter one would only shorten its graph's period and
// start an uncorked stream a little later.
constexpr auto kPulseRequest = 195ms;
// How far after the server's estimated read position a new play starts: how far the server may have read
// on since it said where (PulseAudio: its own buffer; PipeWire: a period of about 10 ms), and the time the
// rewrite takes to arrive on a busy machine (PulseAudio drops what lands behind where it reads).
constexpr auto kMargin = 20ms;
// How long after the last sound has been read the stream is corked or closed: the server's own buffer
// beyond that.
constexpr auto kSettle = 50ms;
// How long a request from the server waits for a play to carry it while the stream plays on: a play's
// rewrite writes all the server asked for anyway, and each write costs the sound thread one more switch
// (the server, woken by it, takes the CPU). The server still holds kAhead less a request when it asks, so it
// holds about 90 ms when the wait ends.
constexpr auto kFillWait = 120ms;
// How long the server's timing is trusted while the stream plays on: its clock and ours part slowly.
constexpr auto kRetime = 1s;
// A connection that is not ready in this time is given up: the server took the socket but does not answer.
constexpr auto kConnectWait = 1s;
// A failed or lost connection is tried again after 2 s, then ever later up to 16 s. A change where the
// server's socket or the configuration naming it would appear brings the try forward, a moment after the
// change (a server binds its socket just before it listens) and half a second after the last try at the
// soonest: a server that comes back is heard at once, and plays without one try nothing.
constexpr auto kFirstRetry = 2s;
constexpr auto kLastRetry = 16s;
constexpr auto kAfterChange = 50ms;
constexpr auto kSoonestRetry = 500ms;
// The longest the end of the run waits for what still sounds.
constexpr auto kQuitDrain = 200ms;

void Unref(pa_operation* o) {
    if (o) pa_operation_unref(o);
}

}  // namespace

SoundOutput& SoundOutput::Get() {
    static SoundOutput output;
    return output;
}

SoundOutput::SoundOutput() : mixer_(kRate, kChannels, kAhead), retry_(kFirstRetry) {
    loop_ = pa_threaded_mainloop_new();
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (loop_ && wakeFd_ >= 0) {
        api_ = pa_threaded_mainloop_get_api(loop_);
        pa_threaded_mainloop_set_name(loop_, "hisomori-sound");
        wake_ = api_->io_new(api_, wakeFd_, PA_IO_EVENT_INPUT, OnWake, this);
        if (wake_ && watch_.Fd() >= 0)
            watchEvent_ = api_->io_new(api_, watch_.Fd(), PA_IO_EVENT_INPUT, OnServerChange, this);
    }
    if (!wake_ || pa_threaded_mainloop_start(loop_) < 0) {
        if (watchEvent_) api_->io_free(watchEvent_);
        if (wake_) api_->io_free(wake_);
        if (loop_) pa_threaded_mainloop_free(loop_);
        if (wakeFd_ >= 0) ::close(wakeFd_);
        loop_ = nullptr;
        wake_ = nullptr;
        watchEvent_ = nullptr;
        wakeFd_ = -1;
        std::fprintf(stderr,
                     "hisomori: no sound (the sound thread could not start); playing without sound\n");
        return;
    }
    Wake();  // connects
}

SoundOutput::~SoundOutput() {
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    auto deadline = Clock::now() + kQuitDrain;
    while (context_ && (!mixer_.Idle() || !corked_) && Clock::now() < deadline) {
        pa_threaded_mainloop_unlock(loop_);
        std::this_thread::sleep_for(2ms);
        pa_threaded_mainloop_lock(loop_);
    }
    Disconnect();
    CancelTimer(retryTimer_);
    if (watchEvent_) api_->io_free(watchEvent_);
    api_->io_free(wake_);
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    ::close(wakeFd_);
}

void SoundOutput::Play(std::shared_ptr<const SoundMixer::Clip> clip, int32_t volume) {
    if (!loop_) return;
    mixer_.Start(std::move(clip), volume);
    Wake();
}

void SoundOutput::Wake() {
    uint64_t one = 1;
    // A full counter already holds a wake-up.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void SoundOutput::OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    auto& out = *static_cast<SoundOutput*>(self);
    uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(fd, &count, sizeof count);
    if (!out.context_) {
        if (!out.lastTry_) out.Connect();
    } else if (!out.stream_) {
        if (out.serverKnown_ && pa_context_get_state(out.context_) == PA_CONTEXT_READY)
            out.OpenStream(Clock::now());
    } else {
        out.Feed();
    }
}

void SoundOutput::OnServerChange(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
    auto& out = *static_cast<SoundOutput*>(self);
    if (!out.watch_.Changed() || out.context_) return;
    // A server on its way may not take clients yet: the schedule starts again from its first step.
    out.retry_ = kFirstRetry;
    const auto now = Clock::now();
    auto at = now + kAfterChange;
    if (out.lastTry_) at = std::max(at, *out.lastTry_ + kSoonestRetry);
    if (out.retryTimer_ && out.retryAt_ <= at) return;
    out.ArmRetry(at - now);
}

void SoundOutput::Connect() {
    CancelTimer(retryTimer_);
    lastTry_ = Clock::now();
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "ひそもり");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "hisomori");
    // The mix goes over the socket, not through shared memory: there the server hands back each block it is
    // done with in a message of its own, and a rewrite frees blocks twice (those it replaced whole at once,
    // the one it cut once read), two more wake-ups of the sound thread for each play. The few kilobytes a
    // write carries cost less to copy.
    pa_proplist_sets(props, "context.force.disable.shm", "yes");
    context_ = pa_context_new_with_proplist(api_, nullptr, props);
    pa_proplist_free(props);
    if (!context_) {
        Lost(PA_ERR_INTERNAL);
        return;
    }
    pa_context_set_state_callback(context_, OnContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        Lost(pa_context_errno(context_));
        return;
    }
    connectTimer_ = After(kConnectWait, [](SoundOutput& out) {
        out.CancelTimer(out.connectTimer_);
        out.Lost(PA_ERR_TIMEOUT);
    });
}

void SoundOutput::OnContextState(pa_context* context, void* self) {
    auto& out = *static_cast<SoundOutput*>(self);
    pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        out.CancelTimer(out.connectTimer_);
        out.watch_.Disarm();
        out.keepStream_ = false;
        out.serverKnown_ = false;
        // The stream is made for the kind of server.
        pa_operation* asked = pa_context_get_server_info(
            context,
            [](pa_context* context, const pa_server_info* info, void* self) {
                auto& out = *static_cast<SoundOutput*>(self);
                if (context != out.context_ || out.serverKnown_) return;
                out.serverKnown_ = true;
                out.keepStream_ = info && info->server_name && std::strstr(info->server_name, "PipeWire");
                // The plays waiting since the connection began waited for this open too.
                if (!out.stream_) out.OpenStream(out.lastTry_.value_or(Clock::now()));
            },
            &out);
        if (!asked) {
            out.Lost(pa_context_errno(context));
            return;
        }
        Unref(asked);
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        out.Lost(pa_context_errno(context));
    }
}

void SoundOutput::OpenStream(Clock::time_point since) {
    opening_ = since;
    pa_sample_spec spec{PA_SAMPLE_S16LE, mixer_.Rate(), static_cast<uint8_t>(mixer_.Channels())};
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "ひそもり");
    stream_ = pa_stream_new_with_proplist(context_, "sound effects", &spec, nullptr, props);
    pa_proplist_free(props);
    if (!stream_) {
        Lost(pa_context_errno(context_));
        return;
    }
    pa_stream_set_state_callback(stream_, OnStreamState, this);
    pa_stream_set_write_callback(stream_, OnWrite, this);
    // A stream that ran dry starts again later than the timing says.
    pa_stream_set_underflow_callback(
        stream_, [](pa_stream*, void* self) { static_cast<SoundOutput*>(self)->timed_.reset(); }, this);
    auto bytes = [&spec](std::chrono::microseconds t) {
        return static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(t.count()), &spec));
    };
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = bytes(kAhead);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = bytes(keepStream_ ? kRequest : kPulseRequest);
    attr.fragsize = static_cast<uint32_t>(-1);
    corked_ = true;
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_START_CORKED, nullptr, nullptr) < 0)
        Lost(pa_context_errno(context_));
}

void SoundOutput::OnStreamState(pa_stream* stream, void* self) {
    auto& out = *static_cast<SoundOutput*>(self);
    // A failed stream keeps its callbacks, so letting go of the connection reports its end once more, from
    // inside Disconnect: it is no longer ours.
    if (stream != out.stream_) return;
    pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        // Only a stream that plays counts as the server back: one that takes clients but gives them no
        // stream (no sink yet) is tried on the slow schedule and said once.
        out.retry_ = kFirstRetry;
        out.reported_ = false;
        out.streaming_ = true;
        out.mixer_.Postpone(Clock::now() - out.opening_);
        out.Feed();
    } else if (!PA_STREAM_IS_GOOD(state)) {
        out.Lost(pa_context_errno(out.context_));
    }
}

void SoundOutput::OnWrite(pa_stream*, size_t, void* self) {
    auto& out = *static_cast<SoundOutput*>(self);
    if (out.corked_) {
        out.Feed();
    } else if (!out.fillTimer_) {
        out.fillTimer_ = out.After(kFillWait, [](SoundOutput& o) {
            o.CancelTimer(o.fillTimer_);
            o.Feed();
        });
        if (!out.fillTimer_) out.Feed();
    }
}

// Writes as much of the mix as the server asks for. A new play on a running stream is written from a little
// after where the server reads on, over what the server still holds; where it reads comes from the server's
// timing, asked for once a second at most while the stream plays on. When nothing sounds any more, silence
// follows until the server has read the last sound (or, without its timing, holds no sound), and the stream
// rests; the next play uncorks or reopens it. (Draining instead of the silence has been seen to leave
// PipeWire's stream stuck after a stall.)
void SoundOutput::Feed() {
    if (!streaming_ || asking_) return;
    if (!corked_ && mixer_.Waiting()) {
        if (timed_ && timed_->steady && Clock::now() - timed_->at < kRetime) {
            Write(Unread());
            return;
        }
        Ask();
        if (asking_) return;
    }
    Write(0);
}

// Asks the server where it reads; the answer places the waiting plays, or tells whether the last sound has
// been read.
void SoundOutput::Ask() {
    asking_ = pa_stream_update_timing_info(stream_, OnTiming, this);
}

void SoundOutput::OnTiming(pa_stream*, int success, void* self) {
    auto& out = *static_cast<SoundOutput*>(self);
    Unref(out.asking_);
    out.asking_ = nullptr;
    // A server whose sound stood still (a hang, or PipeWire's graph alone) reads what it missed at once when
    // it goes on, before or after it answers: an answer that the one before did not foretell places this
    // play, and the next one asks again.
    std::optional<int64_t> foretold;
    if (out.timed_ && out.timed_->answered) foretold = out.ReadNow();
    out.timed_.reset();
    const pa_timing_info* t = pa_stream_get_timing_info(out.stream_);
    if (success && t && !t->write_index_corrupt && !t->read_index_corrupt) {
        // The timestamp is when the question left: what was read since is counted from there. A stream just
        // uncorked or opened is not playing yet: the server starts reading where it says, no sooner than it
        // says so, so counting from then lays the play where it is still to be read (without a place, it
        // waited for the server's next request and was dropped as late). When it starts is not known: the
        // next play asks again.
        const bool playing = t->playing;
        out.timed_ = Timing{Clock::now() - std::chrono::microseconds(pa_timeval_age(&t->timestamp)),
                            t->write_index - t->read_index, out.written_, true, playing, playing};
        if (foretold && playing)
            out.timed_->steady = std::llabs(out.ReadNow() - *foretold) <= out.Bytes(kMargin);
    }
    if (out.mixer_.Waiting())
        out.Write(out.Unread());
    else
        out.RestOnceRead();
}

// Once the last sound has ended, PipeWire's stream is corked as soon as the server has read it, not at the
// server's next request, which comes only after most of what was written ahead: a play in the meantime would
// be laid into the running stream, the margin and the graph's own buffer later than where an uncorked stream
// starts. PulseAudio's stream is closed at the request: a reopened one is read only some 80 ms later, later
// than a play laid into the running one. The server is asked when the estimate says the sound has been
// read, and no sooner than `atLeast`.
void SoundOutput::ArmRest(Clock::duration atLeast) {
    CancelTimer(restTimer_);
    if (!keepStream_ || corked_ || !timed_ || !mixer_.Idle()) return;
    const int64_t left = heardBy_ + Bytes(kSettle) - ReadNow();
    const auto wait = std::chrono::microseconds(
        left > 0 ? pa_bytes_to_usec(static_cast<uint64_t>(left), pa_stream_get_sample_spec(stream_)) : 0);
    restTimer_ = After(std::max<Clock::duration>(wait, atLeast), [](SoundOutput& out) {
        out.CancelTimer(out.restTimer_);
        if (!out.asking_ && !out.corked_ && out.mixer_.Idle()) out.Ask();
    });
}

// Only the server's word corks the stream: the estimate from an uncork counts from the uncork, and the graph
// starts a quantum or two later. A server that does not read yet is asked again a while later.
void SoundOutput::RestOnceRead() {
    if (keepStream_ && !corked_ && timed_ && timed_->playing && mixer_.Idle() &&
        ReadNow() >= heardBy_ + Bytes(kSettle))
        Rest();
    else
        ArmRest(timed_ && !timed_->playing ? kSettle : 1ms);
}

// On PipeWire the stream is corked and emptied (a corked stream costs it nothing, and a new stream would be a
// new node for WirePlumber to link); on PulseAudio it is closed (a corked one still keeps its sink waking).
void SoundOutput::Rest() {
    CancelTimer(restTimer_);
    if (keepStream_) {
        corked_ = true;
        timed_.reset();
        Unref(pa_stream_cork(stream_, 1, nullptr, nullptr));
        Unref(pa_stream_flush(stream_, nullptr, nullptr));
    } else {
        CloseStream();
    }
}

// The bytes of the stream that play for this long (none for a time before now).
int64_t SoundOutput::Bytes(Clock::duration span) const {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(span).count();
    return static_cast<int64_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(std::max<int64_t>(us, 0)), pa_stream_get_sample_spec(stream_)));
}

// Where the server reads now, in bytes of what was written: where it read at the last timing, on by what it
// has played since.
int64_t SoundOutput::ReadNow() const {
    return timed_->written - timed_->unread + Bytes(Clock::now() - timed_->at);
}

// The frames written that the server has not read yet, less the margin.
size_t SoundOutput::Unread() const {
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream_);
    if (!timed_ || !spec) return 0;
    int64_t bytes = written_ - ReadNow() - Bytes(kMargin);
    return bytes > 0 ? static_cast<size_t>(bytes) / pa_frame_size(spec) : 0;
}

// Writes the mix from `back` frames before the end of what was written on.
void SoundOutput::Write(size_t back) {
    size_t bytes = pa_stream_writable_size(stream_);
    const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_);
    if (bytes == static_cast<size_t>(-1) || !attr) return;
    CancelTimer(fillTimer_);
    if (corked_) bytes = std::max<size_t>(bytes, attr->tlength);
    const size_t frameBytes = sizeof(int16_t) * mixer_.Channels();
    back = std::min(back, mixer_.Rewindable());
    const size_t frames = bytes / frameBytes + back;
    if (frames == 0) return;
    buffer_.resize(frames * mixer_.Channels());
    const bool sounding = mixer_.Mix(buffer_.data(), frames, Clock::now(), back);
    if (sounding) {
        quiet_ = 0;
    } else if (corked_) {
        return;
    } else if (quiet_ >= size_t{attr->tlength} + attr->minreq ||
               (timed_ && ReadNow() >= heardBy_ + Bytes(kSettle))) {
        Rest();
        return;
    } else {
        std::fill(buffer_.begin(), buffer_.end(), int16_t{0});
        quiet_ += frames * frameBytes;
    }
    // The server drops what was written after the point it seeks back to, so the rewrite runs past it.
    const auto offset = -static_cast<int64_t>(back * frameBytes);
    if (pa_stream_write(stream_, buffer_.data(), frames * frameBytes, nullptr, offset, PA_SEEK_RELATIVE) < 0) {
        Lost(pa_context_errno(context_));
        return;
    }
    written_ += static_cast<int64_t>(frames * frameBytes) + offset;
    if (sounding) heardBy_ = written_ - static_cast<int64_t>(mixer_.QuietTail() * frameBytes);
    if (corked_) {
        corked_ = false;
        Unref(pa_stream_cork(stream_, 0, nullptr, nullptr));
        // It plays from now on, all it holds: it starts no sooner, so this tells no earlier than the server
        // when the last sound has been read. A rewrite waits for the server's own answer: a server may read
        // far ahead at once (PulseAudio's pipe sink), and what lands behind where it reads is lost.
        timed_ =
            Timing{Clock::now(), static_cast<int64_t>(frames * frameBytes), written_, false, false, false};
    }
    if (sounding) ArmRest(1ms);
}

void SoundOutput::Lost(int error) {
    Disconnect();
    mixer_.Clear();
    ArmRetry(retry_);
    retry_ = std::min<Clock::duration>(retry_ * 2, kLastRetry);
    watch_.Arm();
    if (reported_) return;
    reported_ = true;
    std::fprintf(stderr, "hisomori: no sound server (%s); playing without sound\n", pa_strerror(error));
}

void SoundOutput::CloseStream() {
    if (asking_) {
        pa_operation_cancel(asking_);
        Unref(asking_);
        asking_ = nullptr;
    }
    timed_.reset();
    CancelTimer(fillTimer_);
    CancelTimer(restTimer_);
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    streaming_ = false;
    corked_ = true;
}

void SoundOutput::Disconnect() {
    CancelTimer(connectTimer_);
    CloseStream();
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

void SoundOutput::ArmRetry(Clock::duration after) {
    CancelTimer(retryTimer_);
    retryAt_ = Clock::now() + after;
    retryTimer_ = After(after, [](SoundOutput& out) {
        out.CancelTimer(out.retryTimer_);
        if (!out.context_) out.Connect();
    });
}

void SoundOutput::CancelTimer(pa_time_event*& timer) {
    if (timer) api_->time_free(timer);
    timer = nullptr;
}

pa_time_event* SoundOutput::After(Clock::duration delay, void (*fire)(SoundOutput&)) {
    struct Call {
        SoundOutput* out;
        void (*fire)(SoundOutput&);
    };
    timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(
        &when, static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()));
    // Freed with its event; an event may be freed from its own callback.
    auto* call = new Call{this, fire};
    pa_time_event* e = api_->time_new(
        api_, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* c = static_cast<Call*>(data);
            c->fire(*c->out);
        },
        call);
    if (e) {
        api_->time_set_destroy(
            e, [](pa_mainloop_api*, pa_time_event*, void* data) { delete static_cast<Call*>(data); });
    } else {
        delete call;
    }
    return e;
}

}  // namespace fw
