#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/CCmdUI.h"

class CMainFrame;
class CTavrinoxApp;
class CTavrinoxDoc;
class QAction;
class QMenu;

// The main frame's menu and accelerators. Each command id has a handler and, for some, an
// update rule; when a menu drops down its items take their enabled state and tick from the
// rules, and a command from an item or an accelerator runs only when its rule enables it.
class CTavrinoxMenu {
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CCmdUI&)>;

    CTavrinoxMenu(CMainFrame* frame, CTavrinoxDoc* document, CTavrinoxApp* app);

    // The command's state now: disabled without a handler.
    CCmdUI StateOf(int id) const;
    // Runs the command when its rule enables it; false when it did not run.
    bool Execute(int id);
    // Brings every item of the menu to its command's state.
    void UpdateMenu(QMenu* menu) const;
    // The menu items of a command (Open has two).
    const std::vector<QAction*>& ItemsOf(int id) const;
    // The accelerator's action for a key sequence such as "Ctrl+O", or none.
    QAction* Accelerator(const char* keys) const;

private:
    struct Command {
        Handler handler;
        UpdateRule rule;
        bool ticks = false;  // the rule may set a tick, so the items are checkable
        std::vector<QAction*> items;
    };
    void Build();
    // Shows the recent logs in place of the greyed "Recent File" item once there are any.
    void UpdateRecentFiles();
    QAction* Item(QMenu* menu, int id, const char* text);
    void Accelerate(const char* keys, int id);
    // Commands are registered before the items that show them.
    void On(int id, Handler handler, UpdateRule rule = {}, bool ticks = false);
    // A render-option toggle whose item shows the option's tick.
    void Toggle(int id, int option, Handler handler = {});

    CMainFrame* m_pFrame;
    CTavrinoxDoc* m_pDocument;
    CTavrinoxApp* m_pApp;
    std::map<int, Command> m_Commands;
    std::map<std::string, QAction*> m_Accelerators;
    QMenu* m_pFileMenu = nullptr;
};
