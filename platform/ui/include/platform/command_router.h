// Command ids routed through a chain of targets (frame, view, document,
// application), with enable and check updates asked the same way.
#pragma once
#include <functional>
#include <map>
#include <vector>

namespace plat {

// The state an update handler gives a command (menu item, toolbar button).
class CCmdUI {
public:
    explicit CCmdUI(unsigned id) : m_id(id) {}
    unsigned GetId() const { return m_id; }
    // Sets the enabled state.
    void Enable(bool on = true) { m_enabled = on; m_enableSet = true; }
    // Sets the check mark.
    void SetCheck(bool on = true) { m_checked = on; m_checkSet = true; }
    bool IsEnabled() const { return m_enabled; }
    bool IsChecked() const { return m_checked; }
    bool WasEnableSet() const { return m_enableSet; }
    bool WasCheckSet() const { return m_checkSet; }

private:
    unsigned m_id;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_enableSet = false;
    bool m_checkSet = false;
};

// One member of the chain: its command handlers and update handlers by id.
class CCommandTarget {
public:
    using Handler = std::function<void()>;
    using Updater = std::function<void(CCmdUI&)>;

    // Registers the handler (and optionally the update handler) of a command.
    void OnCommand(unsigned id, Handler handler, Updater updater = {});
    // Registers an update handler alone (a command handled elsewhere, or a pane).
    void OnUpdate(unsigned id, Updater updater);
    // Runs the handler of id; false when this target has none.
    bool Execute(unsigned id) const;
    // Runs the update handler of id; false when this target has none.
    bool Update(CCmdUI& ui) const;
    // True when this target handles id.
    bool HasCommand(unsigned id) const;

private:
    std::map<unsigned, Handler> m_handlers;
    std::map<unsigned, Updater> m_updaters;
};

// Walks the chain the caller gives (for example active view, document, frame, application;
// null members are skipped) for each command.
class CCommandRouter {
public:
    using Chain = std::function<std::vector<const CCommandTarget*>()>;

    explicit CCommandRouter(Chain chain) : m_chain(std::move(chain)) {}
    // Runs the first handler of id along the chain; false when none handles it.
    bool Execute(unsigned id) const;
    // The command's state: the first update handler along the chain that sets a state decides
    // (one that sets nothing leaves it to the next); without one a command is enabled when some
    // target handles it, disabled else.
    CCmdUI Update(unsigned id) const;

private:
    Chain m_chain;
};

}  // namespace plat
