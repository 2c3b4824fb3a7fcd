// The organizer's own door to the scanners: a thin layer over libsane that
// lists the devices, opens one, reads and sets the few options the scanning
// window offers (resolution, colour mode, source), reads frames and closes.
// Every SANE status comes back as a sentence for the user.
//
// libsane is initialised once, on first use, and left once, when the program
// ends. Its backends are not made for calls from several threads at a time:
// every call of this layer takes one process-wide lock, so a worker thread
// may list or scan while another waits. No call is made on the GUI thread by
// the scanning window (listing can take seconds, a network scanner longer).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace qvo::scan {

// The sentence for a SANE status code (SANE_Status and the later additions).
QString statusText(int status);
// The sentence for a device that could not be opened with that status: an
// unknown name means the scanner is no longer there.
QString openFailureText(int status);

struct DeviceInfo {
  QString name;    // what sane_open takes ("backend:address")
  QString vendor;
  QString model;
  QString type;    // "flatbed scanner", "virtual device"...
  // "Vendor Model (name)", as the window lists it.
  QString label() const;
};

struct DeviceList {
  QList<DeviceInfo> devices;
  QString error;  // empty when the listing worked (even with no device)
};

// Lists the scanners SANE finds; local ones and network ones alike. Slow.
DeviceList listDevices();

// An option as the device offers it.
struct OptionChoices {
  enum class Kind { Range, Numbers, Texts, Free };
  QString name;
  Kind kind = Kind::Free;
  bool settable = false;
  // Range: min..max by quant (quant 0: any value).
  double min = 0, max = 0, quant = 0;
  QList<double> numbers;   // Numbers
  QStringList texts;       // Texts
  QVariant current;        // double for numbers, QString for texts
};

// One frame, assembled: the pixels of a page.
struct Frame {
  enum class Kind { Gray, Color, LineArt };
  Kind kind = Kind::Gray;
  int width = 0;
  int height = 0;
  // Gray: 1 byte a pixel; Color: 3 bytes (R, G, B); LineArt: 1 bit a pixel,
  // most significant bit first, a set bit black. Lines padded to bytesPerLine.
  int bytesPerLine = 0;
  QByteArray pixels;
  double dpi = 0;
};

// How a scan ended.
struct ScanOutcome {
  enum class Result { Page, Cancelled, NoMorePages, Failed };
  Result result = Result::Failed;
  int status = 0;   // the SANE status behind a failure
  QString message;  // the sentence for the user (empty for Page)
};

class Device {
 public:
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Opens a device by name; empty pointer and the sentence when it fails.
  static std::unique_ptr<Device> open(const QString& name, QString* error);

  const QString& name() const { return name_; }

  // The option by its SANE name ("resolution", "mode", "source"); none when
  // the device has no such active option.
  std::optional<OptionChoices> option(const QString& name);
  // Sets an option: a number for numeric ones, a text for text ones, a
  // boolean for switches (any option of the device, by its name). The
  // device may round it; option() tells what it took.
  bool setOption(const QString& name, const QVariant& value, QString* error);

  // Scans one page (every frame of it). progress gets 0..100 when the size is
  // known ahead, -1 otherwise. cancel is polled between reads; once set, the
  // device is told and the outcome is Cancelled. From a feeder that has run
  // out, NoMorePages. After a page the scan stays open, so that a feeder
  // goes on with the next sheet; endScan() ends it.
  ScanOutcome scanPage(Frame* out, const std::function<void(int)>& progress, const std::atomic_bool* cancel);
  void endScan();

  // Closes the handle now (the destructor does it otherwise).
  void close();

 private:
  Device(const QString& name, void* handle);
  int findOption(const QString& name) const;
  QString name_;
  void* handle_ = nullptr;
};

// Whether libsane has been initialised in this process (for tests of the
// once-only start).
bool saneStarted();
// How many times sane_init has run in this process.
int saneInitCount();

}  // namespace qvo::scan
