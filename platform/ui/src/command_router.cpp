/*
 * Routes a command id along a chain of targets, each with its own maps of handlers and updaters.
 * Execute first asks Update whether the command is enabled, then offers the id to the targets in
 * chain order until one runs it. Update takes the state from the first target that sets one.
 */
#include "platform/command_router.h"

namespace plat {

void CCommandTarget::OnCommand(unsigned id, Handler handler, Updater updater)
{
    m_handlers[id] = std::move(handler);
    // Without an updater here, one registered earlier for the id stays in force.
    if (updater)
        m_updaters[id] = std::move(updater);
}

void CCommandTarget::OnUpdate(unsigned id, Updater updater)
{
    m_updaters[id] = std::move(updater);
}

bool CCommandTarget::Execute(unsigned id) const
{
    auto it = m_handlers.find(id);
    if (it == m_handlers.end() || !it->second)
        return false;
    it->second();
    return true;
}

bool CCommandTarget::Update(CCmdUI& ui) const
{
    auto it = m_updaters.find(ui.GetId());
    if (it == m_updaters.end() || !it->second)
        return false;
    it->second(ui);
    return true;
}

bool CCommandTarget::HasCommand(unsigned id) const
{
    return m_handlers.count(id) != 0;
}

bool CCommandRouter::Execute(unsigned id) const
{
    // A disabled command does not run, whichever target would handle it.
    if (!Update(id).IsEnabled())
        return false;
    for (const CCommandTarget* t : m_chain())
        if (t && t->Execute(id))
            return true;
    return false;
}

CCmdUI CCommandRouter::Update(unsigned id) const
{
    CCmdUI ui(id);
    const auto chain = m_chain();
    // An updater that sets neither the enable nor the check state does not end the search.
    for (const CCommandTarget* t : chain)
        if (t && t->Update(ui) && (ui.WasEnableSet() || ui.WasCheckSet()))
            return ui;
    // No target gave a state: the command is enabled exactly when some target has it registered.
    bool handled = false;
    for (const CCommandTarget* t : chain)
        handled = handled || (t && t->HasCommand(id));
    ui.Enable(handled);
    return ui;
}

}  // namespace plat
