// The statistics panel and the memory analyzer as the main frame drives them
// from their docking bars, and the empty panels that stand in for them.
#pragma once
#include <QWidget>

namespace velmora {

class CVelmoraDoc;

// What a panel asks of the main frame.
class IDockPanelHost {
public:
    virtual ~IDockPanelHost() = default;
    // Shows or hides the memory analyzer's bar (the analyzer hides itself when no bus qualifies).
    virtual void ShowMemoryAnalyzer(bool show) = 0;
};

// The statistics panel: periods and frequencies between the bars of a document.
class IStatisticsPanel {
public:
    virtual ~IStatisticsPanel() = default;
    // The window the bar hosts.
    virtual QWidget* Widget() = 0;
    // Keeps the document it shows; false (and nothing kept) for none.
    virtual bool SetDocument(CVelmoraDoc* doc) = 0;
    virtual CVelmoraDoc* GetDocument() const = 0;
    // The document goes: a panel that shows it lets it go.
    virtual void ForgetDocument(CVelmoraDoc* doc) = 0;
    // Rebuilds the list's columns (nothing without a document).
    virtual void BuildColumns() = 0;
    // One row per shown channel of the document.
    virtual void FillChannelRows() = 0;
    // Measures between each row's bars and writes the results into the list.
    virtual void Recalculate() = 0;
};

// The memory analyzer: memory transactions of the document's protocol buses.
class IMemoryAnalyzerPanel {
public:
    virtual ~IMemoryAnalyzerPanel() = default;
    virtual QWidget* Widget() = 0;
    virtual bool SetDocument(CVelmoraDoc* doc) = 0;
    // The document goes: an analyzer that shows it lets it go.
    virtual void ForgetDocument(CVelmoraDoc* doc) = 0;
    // Collects the buses that support memory analysis; false (after its message) when none can be used.
    virtual bool CollectBuses() = 0;
    // Rebuilds the address groups.
    virtual void BuildGroups() = 0;
    // Recomputes and repaints.
    virtual void Refresh() = 0;
    // After a capture: collects again (hiding itself when none qualifies), rebuilds, recomputes and
    // moves to the bar it follows.
    virtual void RefreshAfterCapture() = 0;
    // Selects the transaction at a sample position in every address group.
    virtual void GoToPosition(double /*position*/) {}
    // True when a bar is the one the analyzer follows.
    virtual bool IsTrackedBar(int /*bar*/) const { return false; }
    // Falls back to bar "A" when the followed bar is gone.
    virtual void ValidateTrackedBar() {}
};

// An empty statistics panel: it keeps its document and shows nothing.
class CEmptyStatisticsPanel : public QWidget, public IStatisticsPanel {
public:
    explicit CEmptyStatisticsPanel(QWidget* parent = nullptr) : QWidget(parent) { setObjectName("StatisticsPanel"); }
    QWidget* Widget() override { return this; }
    bool SetDocument(CVelmoraDoc* doc) override
    {
        if (!doc)
            return false;
        m_doc = doc;
        return true;
    }
    CVelmoraDoc* GetDocument() const override { return m_doc; }
    void ForgetDocument(CVelmoraDoc* doc) override
    {
        if (m_doc == doc)
            m_doc = nullptr;
    }
    void BuildColumns() override {}
    void FillChannelRows() override {}
    void Recalculate() override {}

private:
    CVelmoraDoc* m_doc = nullptr;
};

// An empty memory analyzer: it keeps its document, accepts every one and shows nothing.
class CEmptyMemoryAnalyzerPanel : public QWidget, public IMemoryAnalyzerPanel {
public:
    explicit CEmptyMemoryAnalyzerPanel(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName("MemoryAnalyzerPanel");
    }
    QWidget* Widget() override { return this; }
    bool SetDocument(CVelmoraDoc* doc) override
    {
        m_doc = doc;
        return true;
    }
    CVelmoraDoc* GetDocument() const { return m_doc; }
    void ForgetDocument(CVelmoraDoc* doc) override
    {
        if (m_doc == doc)
            m_doc = nullptr;
    }
    bool CollectBuses() override { return true; }
    void BuildGroups() override {}
    void Refresh() override {}
    void RefreshAfterCapture() override {}

private:
    CVelmoraDoc* m_doc = nullptr;
};

}  // namespace velmora
