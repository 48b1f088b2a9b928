#pragma once
// The status bar as the jobs see it: five text panels.  Panels 0 to 3 show
// the counters "A:", "M:", "D:", "C:"; panel 4 hints and job status texts.
// The main window's status bar implements it; jobs never see a widget.

#include <QString>

#include <array>

class TStatusBar
{
public:
    static constexpr int PanelCount = 5;
    static constexpr int TextPanel = 4;

    virtual ~TStatusBar() = default;
    // Panels outside 0..4 are ignored.
    virtual void SetPanelText(int panel, const QString &text) = 0;
    virtual QString PanelText(int panel) const = 0;
};

// A status bar that only keeps its texts: for runs without a window and for
// tests of jobs.
class TTextStatusBar : public TStatusBar
{
public:
    void SetPanelText(int panel, const QString &text) override
    {
        if (panel >= 0 && panel < PanelCount)
            m_texts[size_t(panel)] = text;
    }
    QString PanelText(int panel) const override
    {
        return panel >= 0 && panel < PanelCount ? m_texts[size_t(panel)] : QString();
    }

private:
    std::array<QString, PanelCount> m_texts;
};
