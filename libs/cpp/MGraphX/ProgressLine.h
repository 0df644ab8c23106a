#pragma once

namespace MGraphX {

// A progress value in percent that only rises and stops at 100.
class ProgressLine {
public:
    ProgressLine(const int& first, const int& second, const int& third, const int& fourth, const int& fifth);
    virtual ~ProgressLine();

    void setProgress(const int& p);
    void addProgress(const int& d);
    int progress() const { return m_progress; }

    // Extension points for subclasses; empty here.
    virtual void hook1();
    virtual void hook2();

private:
    int m_progress = 0;
};

} // namespace MGraphX
