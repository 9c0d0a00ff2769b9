#pragma once

namespace app {

// The gauge of the progress window: a position between 0 and a maximum, shown as the whole
// percentage done (cut, not rounded, so the bar reads 100 only when the position is at the end).
class ProgressGauge {
public:
    static constexpr int kDefaultMaximum = 100;

    int Maximum() const { return m_maximum; }
    int Position() const { return m_position; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }

    // A maximum below 0 counts as 0; the position is kept within it.
    void SetMaximum(int maximum);
    // Clamped to 0..Maximum().
    void SetPosition(int position);
    void Advance() { SetPosition(m_position + 1); }

    // position * 100 / maximum, cut toward zero; 0 while the maximum is 0.
    int PercentDone() const;

private:
    int m_maximum = kDefaultMaximum;
    int m_position = 0;
    bool m_enabled = true;
};

} // namespace app
