/*
 * Wraps libsane behind one process-wide session that starts on first use, and lists scanners,
 * opens one by name, reads and sets its options by name and scans one page at a time into a Frame.
 * Each call that reaches libsane holds the session's recursive mutex, so calls from different
 * worker threads run one after another, and helpers such as ensureStarted and findOption can run
 * inside a lock their caller already holds. A device is used in the order open, then option or
 * setOption, then scanPage once per page, then endScan. Closing happens explicitly or in the
 * destructor. libsane status codes become user-facing sentences through statusText.
 */
#include "scanning/sanelayer.h"

#include <sane/sane.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

namespace qvo::scan {

namespace {

// The process-wide session: started on first use, left when the program ends.
struct Session {
  std::recursive_mutex lock;
  bool started = false;
  // Counts every sane_init call, including failed ones; saneInitCount reports it.
  int inits = 0;
  // Runs when the function-local static is destroyed at program exit, and calls sane_exit only if
  // an init succeeded.
  ~Session() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (started) sane_exit();
    started = false;
  }
};

Session& session() {
  // A function-local static, so it is built once, on the first call, and C++ makes that
  // construction thread-safe.
  static Session s;
  return s;
}

// Starts libsane if it is not yet; its status otherwise GOOD. Under the lock.
SANE_Status ensureStarted() {
  // started stays false after a failed init, so the next call tries sane_init again and counts
  // that attempt too.
  Session& s = session();
  if (s.started) return SANE_STATUS_GOOD;
  // A backend reads the scanner in a thread or process of its own that
  // writes into a pipe; a scan cancelled or ended early closes the other end
  // while it still writes. That write must fail with EPIPE, which the reader
  // expects, not end the whole program with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  SANE_Int version = 0;
  // No authorization callback is passed, so a backend that asks for a password gets none.
  const SANE_Status status = sane_init(&version, nullptr);
  ++s.inits;
  if (status == SANE_STATUS_GOOD) s.started = true;
  return status;
}

// A null string gives an empty QString; surrounding whitespace from backends is trimmed.
QString text(SANE_String_Const s) { return s ? QString::fromUtf8(s).trimmed() : QString(); }

// SANE_FIXED words are 16.16 fixed point, so 65536 becomes 1.0; INT words convert directly.
double toNumber(SANE_Value_Type type, SANE_Word w) { return type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); }

}  // namespace

// Maps a SANE status to a sentence for the user; GOOD maps to an empty QString, and codes not
// listed are shown with their number.
QString statusText(int status) {
  switch (status) {
    case SANE_STATUS_GOOD:
      return QString();
    case SANE_STATUS_UNSUPPORTED:
      return QStringLiteral("The scanner does not support this operation.");
    case SANE_STATUS_CANCELLED:
      return QStringLiteral("The scan was cancelled.");
    case SANE_STATUS_DEVICE_BUSY:
      return QStringLiteral("The scanner is busy. Wait until it is free, or close the program that uses it, and try again.");
    case SANE_STATUS_INVAL:
      return QStringLiteral("The scanner refused a setting or a request.");
    case SANE_STATUS_EOF:
      return QStringLiteral("The scanner has no more data.");
    case SANE_STATUS_JAMMED:
      return QStringLiteral("The scanner's feeder is jammed. Clear the paper path and try again.");
    case SANE_STATUS_NO_DOCS:
      return QStringLiteral("The scanner's feeder is empty. Put the pages in the feeder and try again.");
    case SANE_STATUS_COVER_OPEN:
      return QStringLiteral("The scanner's cover is open. Close it and try again.");
    case SANE_STATUS_IO_ERROR:
      return QStringLiteral("The scanner was unplugged or cannot be reached. Check its cable or network and its power, and try again.");
    case SANE_STATUS_NO_MEM:
      return QStringLiteral("There is not enough memory for the scan. Choose a lower resolution and try again.");
    case SANE_STATUS_ACCESS_DENIED:
      return QStringLiteral("The scanner refused access. Check that your user account may use scanners.");
    case 12:  // the lamp warming up (later backends)
      return QStringLiteral("The scanner's lamp is warming up. Wait a moment and try again.");
    case 13:  // locked for transport (later backends)
      return QStringLiteral("The scanner is locked for transport. Unlock it and try again.");
    default:
      return QStringLiteral("The scanner reported an unknown error (code %1).").arg(status);
  }
}

QString openFailureText(int status) {
  // sane_open answers an invalid argument for a name no backend knows any
  // more: the scanner listed earlier has gone.
  if (status == SANE_STATUS_INVAL) return statusText(SANE_STATUS_IO_ERROR);
  return statusText(status);
}

// Joins vendor and model, for example vendor "V", model "M" and name "net:x" give "V M (net:x)";
// when both are empty only the name is shown.
QString DeviceInfo::label() const {
  QString shown = (vendor + u' ' + model).trimmed();
  if (shown.isEmpty()) return name;
  return shown + QStringLiteral(" (") + name + u')';
}

DeviceList listDevices() {
  DeviceList out;
  Session& s = session();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  SANE_Status status = ensureStarted();
  if (status != SANE_STATUS_GOOD) {
    out.error = QStringLiteral("The scanner library could not start: ") + statusText(status);
    return out;
  }
  const SANE_Device** list = nullptr;
  // SANE_FALSE asks for network scanners as well as local ones. The returned array belongs to
  // libsane, so its strings are copied into QStrings while the lock is held.
  status = sane_get_devices(&list, SANE_FALSE);
  if (status != SANE_STATUS_GOOD) {
    out.error = statusText(status);
    return out;
  }
  for (int i = 0; list && list[i]; ++i) {
    const SANE_Device* d = list[i];
    // Entries without a name cannot be opened later, so they are left out.
    if (d->name == nullptr || *d->name == 0) continue;
    out.devices.append({QString::fromUtf8(d->name), text(d->vendor), text(d->model), text(d->type)});
  }
  return out;
}

Device::Device(const QString& name, void* handle) : name_(name), handle_(handle) {}

Device::~Device() { close(); }

// Safe to call twice: handle_ is cleared, so the destructor's later call does nothing, and every
// other method checks handle_ first.
void Device::close() {
  std::lock_guard<std::recursive_mutex> hold(session().lock);
  if (handle_ == nullptr) return;
  sane_close(static_cast<SANE_Handle>(handle_));
  handle_ = nullptr;
}

// Returns null on failure and fills error only when it is given; on success the caller owns the
// Device, and destroying it closes the handle.
std::unique_ptr<Device> Device::open(const QString& name, QString* error) {
  std::lock_guard<std::recursive_mutex> hold(session().lock);
  SANE_Status status = ensureStarted();
  if (status != SANE_STATUS_GOOD) {
    if (error) *error = QStringLiteral("The scanner library could not start: ") + statusText(status);
    return nullptr;
  }
  SANE_Handle handle = nullptr;
  status = sane_open(name.toUtf8().constData(), &handle);
  if (status != SANE_STATUS_GOOD || handle == nullptr) {
    if (error) *error = openFailureText(status == SANE_STATUS_GOOD ? SANE_STATUS_INVAL : status);
    return nullptr;
  }
  return std::unique_ptr<Device>(new Device(name, handle));
}

// Callers hold the session lock; this method takes none itself. Only active options match, so an
// option the current mode has switched off counts as missing.
int Device::findOption(const QString& name) const {
  if (handle_ == nullptr) return -1;
  SANE_Handle h = static_cast<SANE_Handle>(handle_);
  SANE_Int count = 0;
  // Option 0 always holds the number of options, so the search starts at 1.
  if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
  const QByteArray wanted = name.toUtf8();
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (d && d->name && wanted == d->name && SANE_OPTION_IS_ACTIVE(d->cap)) return i;
  }
  return -1;
}

// Gives nullopt when the option is missing or inactive, or when its type is neither numeric nor
// string, such as a bool or a button. current stays unset if reading the value fails.
std::optional<OptionChoices> Device::option(const QString& name) {
  std::lock_guard<std::recursive_mutex> hold(session().lock);
  const int index = findOption(name);
  if (index < 0) return std::nullopt;
  SANE_Handle h = static_cast<SANE_Handle>(handle_);
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, index);
  if (d == nullptr) return std::nullopt;
  OptionChoices o;
  o.name = name;
  o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
  const bool numeric = d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED;
  if (numeric) {
    // Some backends hold one value per axis: the first stands for all.
    std::vector<SANE_Word> value(std::max<size_t>(1, size_t(d->size) / sizeof(SANE_Word)));
    if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD)
      o.current = toNumber(d->type, value[0]);
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
      o.kind = OptionChoices::Kind::Range;
      o.min = toNumber(d->type, d->constraint.range->min);
      o.max = toNumber(d->type, d->constraint.range->max);
      // A quant of 0 means any value in the range is allowed.
      o.quant = toNumber(d->type, d->constraint.range->quant);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
      o.kind = OptionChoices::Kind::Numbers;
      // The first element of a word list is its length, so the values start at index 1.
      for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i) o.numbers << toNumber(d->type, d->constraint.word_list[i]);
    }
  } else if (d->type == SANE_TYPE_STRING) {
    // One extra zero byte keeps the text terminated even when the backend fills the whole option.
    QByteArray value(std::max<SANE_Int>(1, d->size) + 1, '\0');
    if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD)
      o.current = QString::fromUtf8(value.constData());
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
      o.kind = OptionChoices::Kind::Texts;
      for (int i = 0; d->constraint.string_list[i]; ++i) o.texts << QString::fromUtf8(d->constraint.string_list[i]);
    }
  } else {
    return std::nullopt;
  }
  return o;
}

// Handles bool, numeric and string options; any other type leaves status at INVAL, which reports a
// refused setting.
bool Device::setOption(const QString& name, const QVariant& value, QString* error) {
  std::lock_guard<std::recursive_mutex> hold(session().lock);
  const int index = findOption(name);
  if (index < 0) {
    if (error) *error = statusText(SANE_STATUS_UNSUPPORTED);
    return false;
  }
  SANE_Handle h = static_cast<SANE_Handle>(handle_);
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, index);
  SANE_Status status = SANE_STATUS_INVAL;
  SANE_Int info = 0;
  if (d && d->type == SANE_TYPE_BOOL) {
    SANE_Word w = value.toBool() ? SANE_TRUE : SANE_FALSE;
    status = sane_control_option(h, index, SANE_ACTION_SET_VALUE, &w, &info);
  } else if (d && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED)) {
    const double v = value.toDouble();
    // INT values are rounded, so 299.6 becomes 300; FIXED values go through SANE_FIX. The same
    // word is then written to every axis slot.
    const SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
    std::vector<SANE_Word> words(std::max<size_t>(1, size_t(d->size) / sizeof(SANE_Word)), w);
    status = sane_control_option(h, index, SANE_ACTION_SET_VALUE, words.data(), &info);
  } else if (d && d->type == SANE_TYPE_STRING) {
    const QByteArray wanted = value.toString().toUtf8();
    // The text must fit with its terminator inside d->size bytes; longer text is refused with
    // INVAL.
    if (wanted.size() < d->size) {
      QByteArray buffer(d->size, '\0');
      std::memcpy(buffer.data(), wanted.constData(), size_t(wanted.size()));
      status = sane_control_option(h, index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    }
  }
  if (status != SANE_STATUS_GOOD && error) *error = statusText(status);
  return status == SANE_STATUS_GOOD;
}

// Holds the session lock for the whole page, so other calls wait until it finishes. It yields a
// Page with *out filled, NoMorePages, Cancelled or Failed. On success sane_cancel is not called,
// so a feeder can continue with the next page.
ScanOutcome Device::scanPage(Frame* out, const std::function<void(int)>& progress, const std::atomic_bool* cancel) {
  std::lock_guard<std::recursive_mutex> hold(session().lock);
  ScanOutcome outcome;
  // Every failure path cancels the device's current scan before reporting, which returns the
  // scanner to idle.
  auto failed = [&](SANE_Status status) {
    if (handle_) sane_cancel(static_cast<SANE_Handle>(handle_));
    outcome.status = status;
    if (status == SANE_STATUS_CANCELLED) {
      outcome.result = ScanOutcome::Result::Cancelled;
    } else {
      outcome.result = ScanOutcome::Result::Failed;
    }
    outcome.message = statusText(status);
    return outcome;
  };
  if (handle_ == nullptr) return failed(SANE_STATUS_IO_ERROR);
  SANE_Handle h = static_cast<SANE_Handle>(handle_);
  // cancel may be null, meaning the scan cannot be cancelled.
  auto cancelled = [cancel] { return cancel && cancel->load(); };
  if (cancelled()) return failed(SANE_STATUS_CANCELLED);

  // The resolution the page is scanned at, for its size on paper.
  double dpi = 0;
  // The first readable of the two options wins; if neither can be read, 300 dpi is used.
  for (const char* name : {"resolution", "x-resolution"}) {
    const int index = findOption(QString::fromLatin1(name));
    if (index < 0) continue;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, index);
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) continue;
    std::vector<SANE_Word> value(std::max<size_t>(1, size_t(d->size) / sizeof(SANE_Word)));
    if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD) {
      dpi = toNumber(d->type, value[0]);
      break;
    }
  }

  // A page is one frame (grey or interleaved colour), or three (one a
  // colour) from a three-pass scanner.
  QByteArray gray, rgb;
  QByteArray bands[3];
  int width = 0, lines = 0, depth = 8, bytesPerLine = 0;
  bool color = false, separate = false;
  std::vector<unsigned char> chunk(64 * 1024);
  for (int frameNo = 0;; ++frameNo) {
    SANE_Status status = sane_start(h);
    // An empty feeder at the first frame ends a batch normally; the same status on a later frame
    // of the same page is a failure.
    if (status == SANE_STATUS_NO_DOCS && frameNo == 0) {
      sane_cancel(h);
      outcome.result = ScanOutcome::Result::NoMorePages;
      outcome.status = status;
      outcome.message = statusText(status);
      return outcome;
    }
    if (status != SANE_STATUS_GOOD) return failed(status);
    SANE_Parameters p;
    status = sane_get_parameters(h, &p);
    if (status != SANE_STATUS_GOOD) return failed(status);
    // Only 1, 8 and 16 bits per sample are accepted, and lines must have a positive size.
    if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0 || !(p.depth == 1 || p.depth == 8 || p.depth == 16)) {
      return failed(SANE_STATUS_UNSUPPORTED);
    }
    QByteArray* target = &gray;
    switch (p.format) {
      case SANE_FRAME_GRAY:
        break;
      case SANE_FRAME_RGB:
        if (p.depth == 1) return failed(SANE_STATUS_UNSUPPORTED);
        color = true;
        target = &rgb;
        break;
      case SANE_FRAME_RED:
      case SANE_FRAME_GREEN:
      case SANE_FRAME_BLUE:
        if (p.depth == 1) return failed(SANE_STATUS_UNSUPPORTED);
        color = separate = true;
        // In SANE's frame enum RED, GREEN and BLUE follow one another, so this indexes bands 0, 1
        // and 2.
        target = &bands[p.format - SANE_FRAME_RED];
        break;
      default:
        return failed(SANE_STATUS_UNSUPPORTED);
    }
    width = p.pixels_per_line;
    depth = p.depth;
    bytesPerLine = p.bytes_per_line;
    // p.lines is -1 when the backend does not know the height; then progress reports -1
    // throughout.
    const qint64 expected = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : -1;
    const int passes = separate ? 3 : 1;
    if (progress) progress(expected > 0 ? (100 * frameNo) / passes : -1);
    for (;;) {
      if (cancelled()) return failed(SANE_STATUS_CANCELLED);
      SANE_Int got = 0;
      status = sane_read(h, chunk.data(), SANE_Int(chunk.size()), &got);
      if (status == SANE_STATUS_EOF) break;
      if (status != SANE_STATUS_GOOD) return failed(status);
      target->append(reinterpret_cast<const char*>(chunk.data()), got);
      if (progress && expected > 0)
        progress(int((100 * (frameNo * expected + std::min<qint64>(target->size(), expected))) / (passes * expected)));
    }
    // The height comes from the bytes actually read rather than from p.lines: 2,400,000 bytes at
    // 2400 per line gives 1000 lines.
    lines = bytesPerLine > 0 ? int(target->size() / bytesPerLine) : 0;
    if (p.last_frame) break;
    // Three frames without last_frame set are more than any supported format sends.
    if (frameNo >= 2) return failed(SANE_STATUS_UNSUPPORTED);
  }
  // A page with no complete line is reported as the scanner being unreachable.
  if (lines <= 0 || width <= 0) return failed(SANE_STATUS_IO_ERROR);

  Frame frame;
  frame.width = width;
  frame.height = lines;
  frame.dpi = dpi > 0 ? dpi : 300;
  // 16-bit samples come in the machine's byte order; the page keeps 8 bits.
  auto sample = [depth](const QByteArray& data, qsizetype at) -> unsigned char {
    if (depth == 16) {
      quint16 v;
      std::memcpy(&v, data.constData() + at * 2, 2);
      // Keeping the high byte reduces 16 bits to 8, so 51400 becomes 200.
      return static_cast<unsigned char>(v >> 8);
    }
    return static_cast<unsigned char>(data.at(at));
  };
  // Used as the row stride of the source data, so any padding at the end of each line is skipped.
  const int samplesPerLine = depth == 16 ? bytesPerLine / 2 : bytesPerLine;
  if (!color && depth == 1) {
    frame.kind = Frame::Kind::LineArt;
    frame.bytesPerLine = bytesPerLine;
    // Line art keeps its packed 1-bit rows exactly as read, with the scanner's stride.
    frame.pixels = gray.left(qsizetype(lines) * bytesPerLine);
  } else if (!color) {
    frame.kind = Frame::Kind::Gray;
    frame.bytesPerLine = width;
    frame.pixels.resize(qsizetype(width) * lines);
    for (int y = 0; y < lines; ++y)
      for (int x = 0; x < width; ++x) frame.pixels[qsizetype(y) * width + x] = char(sample(gray, qsizetype(y) * samplesPerLine + x));
  } else {
    frame.kind = Frame::Kind::Color;
    frame.bytesPerLine = width * 3;
    frame.pixels.resize(qsizetype(width) * 3 * lines);
    for (int y = 0; y < lines; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) {
          const qsizetype to = qsizetype(y) * width * 3 + x * 3 + c;
          if (separate) {
            const QByteArray& band = bands[c];
            const qsizetype from = qsizetype(y) * samplesPerLine + x;
            // A band shorter than the others, such as a pass that ended early, gives 0 for its
            // missing samples.
            frame.pixels[to] = (from + 1) * (depth == 16 ? 2 : 1) <= band.size() ? char(sample(band, from)) : 0;
          } else {
            frame.pixels[to] = char(sample(rgb, qsizetype(y) * samplesPerLine + x * 3 + c));
          }
        }
  }
  if (progress) progress(100);
  *out = std::move(frame);
  outcome.result = ScanOutcome::Result::Page;
  return outcome;
}

// Ends the batch after the last scanPage, since a successful page leaves the scan open on the
// device.
void Device::endScan() {
  std::lock_guard<std::recursive_mutex> hold(session().lock);
  if (handle_) sane_cancel(static_cast<SANE_Handle>(handle_));
}

// Reads the session state under its lock.
bool saneStarted() {
  std::lock_guard<std::recursive_mutex> hold(session().lock);
  return session().started;
}

int saneInitCount() {
  std::lock_guard<std::recursive_mutex> hold(session().lock);
  return session().inits;
}

}  // namespace qvo::scan
