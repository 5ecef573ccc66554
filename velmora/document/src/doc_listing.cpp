/*
 * Gives a new bar a command id, stores the bar in the document's list and registers its
 * accelerator under the same id.
 */
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "project_file.h"

#include <algorithm>

namespace velmora {

uint32_t CVelmoraDoc::BarShortcutIdFor(const std::string& name, const std::vector<uint32_t>& used)
{
    // A single capital letter has a fixed id, C being the base plus 2, whatever used holds.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return kLetterBarCommandBase + static_cast<uint32_t>(name[0] - 'A');
    for (uint32_t id = kFirstNamedBarCommand; id <= kLastBarCommand; ++id)
        if (std::find(used.begin(), used.end(), id) == used.end())
            return id;
    return 0;
}

bool CVelmoraDoc::AddBarShortcut(std::unique_ptr<CBarItem> bar)
{
    std::vector<uint32_t> used;
    for (const auto& b : m_bars.Items())
        used.push_back(b->m_nCommandId);
    const uint32_t id = BarShortcutIdFor(bar->GetName(), used);
    // The bar keeps the id its accelerator runs, so the key and the bar always agree.
    bar->m_nCommandId = id;
    // Copied now because the move below leaves bar null, and the registration still needs the
    // name.
    const std::string name = bar->GetName();
    m_bars.AppendBar(std::move(bar));
    if (id == 0)
        plat::MessageBox("Because the bar too much,so do't service shortcut!");
    else
        GetProjectFileHost().AddBarAccelerator(id, name);
    // An id of 0 costs only the shortcut: the bar is already in the list.
    return true;
}

}  // namespace velmora
