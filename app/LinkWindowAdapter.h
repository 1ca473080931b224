#pragma once

#include "LinkClock.h"
#include "LinkPort.h"
#include "LinkWindow.h"

namespace zak {

class TForm1;

// Serves the device link's requests with the window's serial port, controls and timer.
// Everything runs on the window's thread.
class LinkWindowAdapter : public LinkPort, public LinkWindow, public LinkClock {
  public:
    explicit LinkWindowAdapter(TForm1& window) : Window(window) {}

    bool EnsureOpen() override;
    void QueueByte(std::uint8_t byte) override;

    void AppendLog(const std::string& line) override;
    // A line of the window's own in the traffic log (UTF-8), marked as no traffic.
    void AppendNote(const std::string& text);
    void ShowProgress(int maximum, int position) override;
    void ImageChanged() override;
    void DownloadFinished() override;
    void UploadFinished(int lastBlock, bool whole) override;
    void KeysToImage() override;
    void ShowKey(int n) override;
    void ShowKeyRow(int n) override;
    void ShowPresentedId(const std::string& id) override;
    void Inform(const std::string& text) override;

    TimePoint Now() override;
    void CallTickAfter(std::chrono::milliseconds delay) override;

    // The port's OnRequestHangup: the device has gone (an adapter pulled out, the line hung
    // up). The port is let go, so that the next frame opens it again by its name.
    void Comm321RequestHangup();

  private:
    TForm1& Window;
};

}  // namespace zak
