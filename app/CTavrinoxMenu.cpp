/*
 * Builds the main frame's menus and keyboard accelerators and routes them to the document, the
 * frame and the application by way of a table keyed by command id. Build() first registers
 * handlers and rules, then creates the items that read them, then fills in their state, and last
 * adds the accelerators. A click or a key press ends in Execute(), which asks StateOf() for the
 * command's state at that moment and calls the handler only if it is enabled. The same StateOf()
 * supplies the look of the items whenever a menu is about to open, so what is shown and what may
 * run come from one rule.
 */
#include "app/CTavrinoxMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>

#include "agents/CMAS_Message.h"
#include "app/CMainFrame.h"
#include "app/CTavrinoxApp.h"
#include "app/CTavrinoxDoc.h"
#include "app/CTavrinoxView.h"
#include "scene/CStadiumScene.h"

namespace {

// The values are keys into m_Commands and are also stored in each item's data, so two commands
// must not share one. An id that is never given to On() has no handler, and StateOf() reports it
// disabled.
enum CommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT = 57607,
    // The recent-file ids must stay consecutive: code loops from FILE1 to FILE4 and takes the slot
    // as id minus FILE1, so 57616 to 57619 give slots 0 to 3.
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE4 = 57619,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_EMPTY = 32800,
    ID_CONNECT = 32808,
    ID_KICK_OFF = 32804,
    ID_DISCONNECT = 32788,
    ID_START_PLAYER = 32781,
    ID_STOP_PLAYER = 32782,
    ID_PLAY_BACKWARD = 32805,
    ID_REWIND_PLAYER = 32783,
    ID_SINGLE_STEP = 32790,
    ID_SINGLE_STEP_BACK = 32796,
    ID_ACCELERATE = 32791,
    ID_DECELERATE = 32792,
    ID_GOTO_CYCLE = 32793,
    ID_SCORE = 32775,
    ID_MSGS = 32799,
    ID_STATS_POSSESSION = 32811,
    ID_STATS_LOCALIZATION = 32812,
    ID_STATS_AUTO = 32810,
    ID_BOUNDING_BOX = 32801,
    ID_WIRE_MESH = 32802,
    ID_DEBUG_FRAME_RATE = 32777,
    ID_DEBUG_CAMERA = 32778,
    ID_DEBUG_RENDERING = 32779,
    ID_DEBUG_COMMUNICATION = 32798,
    ID_DEBUG_BALL = 32806,
    ID_REPLAY = 32807,
    ID_CAMERA_AUTO_ZOOM = 32815,
    ID_SKY_ANIMATION = 32780,
    ID_PUBLIC_ANIMATION = 32784,
    ID_FLARE = 32813,
    ID_CORONAS = 32785,
    ID_GRASS1 = 32795,
    ID_GRASS2 = 32797,
    ID_GRASS3 = 32787,
    ID_RESET_CAMERAS = 32814,
    ID_PLAY_MUSIC = 32772,
    ID_STOP_SOUNDS = 32773,
    ID_SOUND_MUTE = 32803,
};

// ItemsOf() returns a reference, so the empty answer for an unknown id has to be an object that
// outlives the call.
const std::vector<QAction*> kNoItems;

}  // namespace

CTavrinoxMenu::CTavrinoxMenu(CMainFrame* frame, CTavrinoxDoc* document, CTavrinoxApp* app)
    : m_pFrame(frame), m_pDocument(document), m_pApp(app) {
    Build();
}

// Creates the table entry on first use and leaves its list of items alone. The ticks flag must be
// set before Item() runs for the same id, because Item() reads it once, when it makes the action.
void CTavrinoxMenu::On(int id, Handler handler, UpdateRule rule, bool ticks) {
    Command& command = m_Commands[id];
    command.handler = std::move(handler);
    command.rule = std::move(rule);
    command.ticks = ticks;
}

void CTavrinoxMenu::Toggle(int id, int option, Handler handler) {
    CTavrinoxDoc* doc = m_pDocument;
    // An empty handler means the plain case, flipping the option. Callers pass their own when the
    // command has to do more, while the tick still follows the option given here.
    if (!handler) handler = [doc, option] { doc->ToggleRenderOption(option); };
    On(id, std::move(handler), [doc, option](CCmdUI& ui) { doc->IsRenderOptionSet(ui, option); }, true);
}

// For an id without a registration the lookup adds an empty entry, so the item appears but stays
// greyed. Calling this twice for one id gives two actions that share one command.
QAction* CTavrinoxMenu::Item(QMenu* menu, int id, const char* text) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    Command& command = m_Commands[id];
    action->setCheckable(command.ticks);
    // UpdateMenu() finds the command of an action through this number.
    action->setData(id);
    command.items.push_back(action);
    // Qt flips a checkable action before it emits triggered, so the state has to be set again
    // after the command, also when Execute() refused to run it. The lambda holds this object's
    // address, so the object must be alive whenever an action can fire.
    QObject::connect(action, &QAction::triggered, action, [this, id, action] {
        Execute(id);
        // The tick is the rule's, not the click's.
        action->setChecked(StateOf(id).m_bChecked);
    });
    return action;
}

// Makes an action apart from the menu items, owned by the frame. It needs no enabled state of its
// own, since Execute() checks the rule on each key press.
void CTavrinoxMenu::Accelerate(const char* keys, int id) {
    auto* action = new QAction(m_pFrame);
    action->setShortcut(QKeySequence(QString::fromUtf8(keys)));
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only once its action belongs to a widget; having the frame as parent is not
    // enough.
    m_pFrame->addAction(action);
    QObject::connect(action, &QAction::triggered, action, [this, id] { Execute(id); });
    // The literal spelling is the key, so Accelerator() must be asked with the same text as in the
    // table in Build().
    m_Accelerators[keys] = action;
}

void CTavrinoxMenu::Build() {
    CTavrinoxDoc* doc = m_pDocument;
    CMainFrame* frame = m_pFrame;
    CTavrinoxApp* app = m_pApp;

    On(ID_FILE_NEW, [doc] {
        if (doc->SaveModified()) doc->OnNewDocument();
    });
    On(ID_FILE_OPEN, [doc, frame, app] {
        // The order matters: without an application nothing is asked, and when SaveModified()
        // returns false the file dialog never opens.
        if (!app || !doc->SaveModified()) return;
        // The dialog opens where the last log came from, else in the working folder.
        const std::string last = app->GetRecentFiles().FolderOfNewest();
        const QString folder = last.empty() ? QDir::currentPath() : QString::fromStdString(last);
        const QString path = QFileDialog::getOpenFileName(frame, "Open", folder, "All Files (*)");
        // A cancelled dialog returns an empty path, and the current document then stays open.
        if (!path.isEmpty()) app->OpenDocumentFile(path.toStdString());
    });
    for (int id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id) {
        // Captured by value, so each handler keeps its own slot: id 57618 gives index 2, which
        // needs at least three recent files.
        const std::size_t index = static_cast<std::size_t>(id - ID_FILE_MRU_FILE1);
        On(id, [doc, app, index] {
            // The list is read when the command runs, not when it is registered, and the index is
            // checked before the user is asked about saving.
            if (!app || index >= app->GetRecentFiles().GetFiles().size() || !doc->SaveModified()) return;
            app->OnOpenRecentFile(index);
        }, [app, index](CCmdUI& ui) { ui.Enable(app && index < app->GetRecentFiles().GetFiles().size()); });
    }
    On(ID_FILE_PRINT, [frame, app] {
        if (app) {
            frame->GetView()->OnFilePrint(app->GetPrinter());
        } else {
            // Without an application there is no shared printer, so a local one serves for this
            // single call.
            QPrinter printer;
            frame->GetView()->OnFilePrint(printer);
        }
    });
    On(ID_APP_EXIT, [frame] { frame->close(); });
    On(ID_APP_ABOUT, [app] { app->OnAppAbout(); });
    On(ID_CONNECT, [doc] { doc->OnConnectServer(); }, [doc](CCmdUI& ui) { doc->OnUpdateConnect(ui); });
    On(ID_KICK_OFF, [doc] { doc->OnKickOff(); }, [doc](CCmdUI& ui) { doc->OnUpdateKickOff(ui); });
    On(ID_DISCONNECT, [doc] { doc->OnDisconnect(); }, [doc](CCmdUI& ui) { doc->OnUpdateDisconnect(ui); });

    // These two rules are copied into several commands below: one for those that act on a running
    // player, the other for those that need it idle.
    const UpdateRule running = [doc](CCmdUI& ui) { doc->OnUpdateRunning(ui); };
    const UpdateRule idle = [doc](CCmdUI& ui) { doc->OnUpdateIdle(ui); };
    // The two play commands pass true for ticks, as their update rules may mark the direction
    // being played.
    On(ID_START_PLAYER, [doc] { doc->OnStartPlayer(); }, [doc](CCmdUI& ui) { doc->OnUpdateStartPlayer(ui); }, true);
    On(ID_PLAY_BACKWARD, [doc] { doc->OnPlayBackward(); }, [doc](CCmdUI& ui) { doc->OnUpdatePlayBackward(ui); }, true);
    On(ID_STOP_PLAYER, [doc] { doc->OnStopPlayer(); }, running);
    On(ID_ACCELERATE, [doc] { doc->OnAcceleratePlayer(); }, running);
    On(ID_DECELERATE, [doc] { doc->OnDeceleratePlayer(); }, running);
    On(ID_REWIND_PLAYER, [doc] { doc->OnRewindPlayer(); }, idle);
    On(ID_SINGLE_STEP, [doc] { doc->OnSingleStep(); }, idle);
    On(ID_SINGLE_STEP_BACK, [doc] { doc->OnSingleStepBack(); }, idle);
    On(ID_GOTO_CYCLE, [doc] { doc->OnGotoCycle(); }, idle);

    Toggle(ID_SCORE, OPT_SCORE);
    Toggle(ID_MSGS, OPT_MESSAGES);
    // From here on, a toggle with its own handler hands the change to the document, and its item
    // still takes the tick from the option in the second argument.
    Toggle(ID_STATS_POSSESSION, OPT_STATS_POSSESSION, [doc] { doc->OnStatsMode(1); });
    Toggle(ID_STATS_LOCALIZATION, OPT_STATS_LOCALIZATION, [doc] { doc->OnStatsMode(2); });
    Toggle(ID_STATS_AUTO, OPT_STATS_AUTO, [doc] { doc->OnStatsMode(3); });
    Toggle(ID_BOUNDING_BOX, OPT_DEBUG_FRAME_RATE, [doc] { doc->OnRenderingFlag(OPT_DEBUG_FRAME_RATE, MSG_SHOW_BOXES); });
    Toggle(ID_WIRE_MESH, OPT_DEBUG_CAMERA, [doc] { doc->OnRenderingFlag(OPT_DEBUG_CAMERA, MSG_SHOW_WIRES); });
    Toggle(ID_DEBUG_FRAME_RATE, OPT_DEBUG_FRAME_RATE);
    Toggle(ID_DEBUG_CAMERA, OPT_DEBUG_CAMERA);
    Toggle(ID_DEBUG_RENDERING, OPT_DEBUG_RENDERING);
    Toggle(ID_DEBUG_COMMUNICATION, OPT_DEBUG_COMMUNICATION);
    Toggle(ID_DEBUG_BALL, OPT_DEBUG_BALL);
    Toggle(ID_REPLAY, OPT_REPLAY, [doc] { doc->OnReplay(); });
    Toggle(ID_CAMERA_AUTO_ZOOM, OPT_CAMERA_AUTO_ZOOM, [doc] { doc->OnCameraAutoZoom(); });
    Toggle(ID_SKY_ANIMATION, OPT_SKY_ANIMATION);
    Toggle(ID_PUBLIC_ANIMATION, OPT_PUBLIC_ANIMATION);
    Toggle(ID_FLARE, OPT_FLARE);
    Toggle(ID_CORONAS, OPT_CORONAS);
    Toggle(ID_GRASS1, OPT_GRASS1, [doc] { doc->OnGrassType(1); });
    Toggle(ID_GRASS2, OPT_GRASS2, [doc] { doc->OnGrassType(2); });
    Toggle(ID_GRASS3, OPT_GRASS3, [doc] { doc->OnGrassType(3); });
    On(ID_RESET_CAMERAS, [doc] { doc->OnResetCameras(); });
    On(ID_PLAY_MUSIC, [doc] { doc->OnPlayMusic(); });
    On(ID_STOP_SOUNDS, [doc] { doc->OnStopAllSounds(); });

    // The menu stays in the frame, whose size counts on it.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QMenuBar* bar = m_pFrame->menuBar();
    QMenu* file = bar->addMenu("&File");
    // Text after the tab is only displayed in the shortcut column. The key itself is bound by
    // Accelerate(), so changing one means changing the other.
    Item(file, ID_FILE_OPEN, "&Open Scenario ...\tCtrl+O");
    Item(file, ID_EMPTY, "");
    Item(file, ID_CONNECT, "&Connect to Server ...");
    Item(file, ID_KICK_OFF, "Kick Off");
    Item(file, ID_DISCONNECT, "&Disconnect");
    file->addSeparator();
    // The first slot doubles as the placeholder when there are no recent files; the three after it
    // start blank and are named or hidden by UpdateRecentFiles().
    Item(file, ID_FILE_MRU_FILE1, "Recent File");
    for (int id = ID_FILE_MRU_FILE1 + 1; id <= ID_FILE_MRU_FILE4; ++id) Item(file, id, "");
    // Kept so that the aboutToShow handler can tell this menu, the one with the recent files, from
    // the others.
    m_pFileMenu = file;
    file->addSeparator();
    Item(file, ID_APP_EXIT, "E&xit");

    QMenu* edit = bar->addMenu("&Edit");
    Item(edit, ID_EDIT_UNDO, "&Undo\tCtrl+Z");
    edit->addSeparator();
    Item(edit, ID_EDIT_CUT, "Cu&t\tCtrl+X");
    Item(edit, ID_EDIT_COPY, "&Copy\tCtrl+C");
    Item(edit, ID_EDIT_PASTE, "&Paste\tCtrl+V");

    QMenu* player = bar->addMenu("&Logplayer");
    Item(player, ID_FILE_OPEN, "&Open logfile ...");
    player->addSeparator();
    Item(player, ID_START_PLAYER, "Star&t player");
    Item(player, ID_STOP_PLAYER, "Sto&p player");
    Item(player, ID_PLAY_BACKWARD, "Play &backward");
    Item(player, ID_REWIND_PLAYER, "&Rewind player");
    Item(player, ID_SINGLE_STEP, "S&ingle step");
    Item(player, ID_SINGLE_STEP_BACK, "Si&ngle step back");
    Item(player, ID_ACCELERATE, "A&ccelerate player");
    Item(player, ID_DECELERATE, "&Decelerate player");
    Item(player, ID_GOTO_CYCLE, "&Goto Cycle...");
    player->addSeparator();
    Item(player, ID_FILE_SAVE, "&Save logfile");
    Item(player, ID_FILE_SAVE_AS, "Save &as...");

    QMenu* view = bar->addMenu("View");
    Item(view, ID_SCORE, "Score");
    Item(view, ID_MSGS, "Msgs");
    QMenu* stats = view->addMenu("Stats");
    Item(stats, ID_STATS_POSSESSION, "Possession");
    Item(stats, ID_STATS_LOCALIZATION, "Localization");
    Item(stats, ID_STATS_AUTO, "Auto View");
    view->addSeparator();
    QMenu* rendering = view->addMenu("Rendering");
    Item(rendering, ID_BOUNDING_BOX, "View Bounding Box Object");
    Item(rendering, ID_WIRE_MESH, "View Wire Mesh Object");
    view->addSeparator();
    QMenu* debug = view->addMenu("Debug ");
    Item(debug, ID_DEBUG_FRAME_RATE, "Debug Frame rate");
    Item(debug, ID_DEBUG_CAMERA, "Debug Camera Active");
    Item(debug, ID_DEBUG_RENDERING, "Debug Rendering");
    Item(debug, ID_DEBUG_COMMUNICATION, "Debug Communication");
    Item(debug, ID_DEBUG_BALL, "Debug Ball");

    QMenu* effects = bar->addMenu("Effects");
    Item(effects, ID_REPLAY, "Replay");
    Item(effects, ID_CAMERA_AUTO_ZOOM, "Camera Auto Zoom");
    effects->addSeparator();
    Item(effects, ID_SKY_ANIMATION, "Sky animation");
    Item(effects, ID_PUBLIC_ANIMATION, "Public animation");
    Item(effects, ID_FLARE, "Flare");
    Item(effects, ID_CORONAS, "Corona Lights ");
    QMenu* grass = effects->addMenu("Grass Type");
    Item(grass, ID_GRASS1, "Grass Type 1");
    Item(grass, ID_GRASS2, "Grass Type 2");
    Item(grass, ID_GRASS3, "Grass Type 3");

    QMenu* actions = bar->addMenu("Actions");
    Item(actions, ID_RESET_CAMERAS, "Reset Cameras");

    QMenu* sound = bar->addMenu("Sound");
    Item(sound, ID_PLAY_MUSIC, "Play Sound3D ( Music )");
    Item(sound, ID_STOP_SOUNDS, "Stop All Sounds");
    sound->addSeparator();
    Item(sound, ID_SOUND_MUTE, "Sound Mute");

    QMenu* help = bar->addMenu("&Help");
    Item(help, ID_APP_ABOUT, "&About Tavrinox...");

    // Must follow the creation of the four recent-file items, because it takes the first item of
    // each slot without checking that there is one.
    UpdateRecentFiles();
    // Submenus are listed as well, since UpdateMenu() does not descend into them. A new menu left
    // out of this list would never have its items refreshed.
    for (QMenu* menu : {file, edit, player, view, stats, rendering, debug, effects, grass, actions, sound, help}) {
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
            if (menu == m_pFileMenu) UpdateRecentFiles();
            UpdateMenu(menu);
        });
        // Sets the state once now, because a new action is enabled until told otherwise.
        UpdateMenu(menu);
    }

    // Several keys may lead to one command, as Ctrl+X and Shift+Del do for cut; each gets its own
    // action.
    const struct {
        const char* keys;
        int id;
    } accelerators[] = {{"Ctrl+N", ID_FILE_NEW},        {"Ctrl+O", ID_FILE_OPEN},       {"Ctrl+S", ID_FILE_SAVE},
                        {"Ctrl+P", ID_FILE_PRINT},      {"Ctrl+Z", ID_EDIT_UNDO},       {"Alt+Backspace", ID_EDIT_UNDO},
                        {"Ctrl+X", ID_EDIT_CUT},        {"Shift+Del", ID_EDIT_CUT},     {"Ctrl+C", ID_EDIT_COPY},
                        {"Ctrl+Ins", ID_EDIT_COPY},     {"Ctrl+V", ID_EDIT_PASTE},      {"Shift+Ins", ID_EDIT_PASTE},
                        {"F6", ID_NEXT_PANE},           {"Shift+F6", ID_PREV_PANE}};
    for (const auto& a : accelerators) Accelerate(a.keys, a.id);
}

// Looks the id up with find, so that asking about an unknown id does not add it to the table. A
// command with a handler but no rule returns the CCmdUI just as constructed, so its default values
// decide whether the command can run.
CCmdUI CTavrinoxMenu::StateOf(int id) const {
    CCmdUI ui;
    const auto found = m_Commands.find(id);
    if (found == m_Commands.end() || !found->second.handler) {
        ui.Enable(false);
        return ui;
    }
    if (found->second.rule) found->second.rule(ui);
    return ui;
}

bool CTavrinoxMenu::Execute(int id) {
    if (!StateOf(id).m_bEnabled) return false;
    // An enabled state implies that the entry and its handler exist, so at() finds the id and the
    // call is not made on an empty function.
    m_Commands.at(id).handler();
    return true;
}

// Sets only text and visibility; greying is left to UpdateMenu(). With two files, slots 0 and 1
// read "&1 ..." and "&2 ..." and the other two are hidden. With none, slot 0 alone stays visible
// as "Recent File".
void CTavrinoxMenu::UpdateRecentFiles() {
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& files = m_pApp ? m_pApp->GetRecentFiles().GetFiles() : kNone;
    for (int i = 0; i <= ID_FILE_MRU_FILE4 - ID_FILE_MRU_FILE1; ++i) {
        QAction* item = m_Commands[ID_FILE_MRU_FILE1 + i].items.front();
        const bool shown = static_cast<std::size_t>(i) < files.size();
        item->setVisible(i == 0 || shown);
        // The path is put in last, so a percent sign followed by a digit in a file name is not
        // taken for a placeholder.
        item->setText(shown ? QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[static_cast<std::size_t>(i)]))
                            : QString("Recent File"));
    }
}

void CTavrinoxMenu::UpdateMenu(QMenu* menu) const {
    for (QAction* action : menu->actions()) {
        // Separators and submenu entries carry no id. Their data would read as 0, which has no
        // command, and a submenu would be greyed and could not be opened.
        if (action->isSeparator() || action->menu()) continue;
        const CCmdUI ui = StateOf(action->data().toInt());
        action->setEnabled(ui.m_bEnabled);
        action->setChecked(ui.m_bChecked);
    }
}

// The reference stays good for the life of this object, as entries are never erased, but the list
// grows if Item() adds another action for the id.
const std::vector<QAction*>& CTavrinoxMenu::ItemsOf(int id) const {
    const auto found = m_Commands.find(id);
    return found == m_Commands.end() ? kNoItems : found->second.items;
}

// The text is turned into a std::string for the lookup, so it must not be null. Matching is exact:
// "Ctrl+Ins" is found, "Ctrl+Insert" is not.
QAction* CTavrinoxMenu::Accelerator(const char* keys) const {
    const auto found = m_Accelerators.find(keys);
    return found == m_Accelerators.end() ? nullptr : found->second;
}
