/*
 * Keeps a bar position and a separate step counter with its text. Both live in members, so they
 * work without a widget, and the position is copied to the bar when there is one.
 */
#include "status_progress.h"

#include <QProgressBar>
#include <QStatusBar>
#include <cstdio>

#include "frame_strings.h"
#include "platform/string_table.h"

namespace velmora {

CStatusProgress::CStatusProgress() : m_text(kProgressInitialText) {}

bool CStatusProgress::Create(QStatusBar* bar, int width)
{
    if (!bar)
        return false;
    m_control = new QProgressBar(bar);
    m_control->setObjectName("StatusProgress");
    m_control->setRange(0, kRangeMax);
    m_control->setTextVisible(false);
    m_control->setFixedWidth(width);
    // Steps made before the bar existed show at once.
    m_control->setValue(m_position);
    bar->addPermanentWidget(m_control);
    return true;
}

void CStatusProgress::SetPosition(int pos)
{
    m_position = pos;
    // The QPointer turns null when the status bar deletes its child, and only the member is
    // updated then.
    if (m_control)
        m_control->setValue(pos);
}

void CStatusProgress::Reset()
{
    SetPosition(0);
    m_counter = 0;
    m_text = plat::LoadString(kIdsEnd);
}

int CStatusProgress::Advance()
{
    ++m_counter;
    m_text.clear();
    if (m_counter >= kRangeMax) {
        m_counter = 0;
        m_text = kProgressWrapText;
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "   %d", m_counter);
        m_text = std::string(buf) + " %";
    }
    return m_counter;
}

void CStatusProgress::Step()
{
    // Counter and bar wrap one step apart: from zero, step 100 returns the counter to 0 with the
    // bar at 100, and step 101 empties the bar.
    Advance();
    // The bar starts over when a step passes its upper limit.
    SetPosition(m_position + 1 > kRangeMax ? 0 : m_position + 1);
}

void CStatusProgress::Move(const QRect& rect)
{
    if (m_control)
        m_control->setGeometry(rect);
}

} // namespace velmora
