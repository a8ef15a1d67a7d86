#pragma once
// Pop-up menus and their items. An item's shortcut works while the focus is in a control
// that has the menu (or inside one that has it, up to the form): the key runs the item
// and goes no further. The automatic pop-up switch decides whether a right click shows
// the menu; the shortcuts work either way.

#include "platform/ui/Core.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>

namespace ui {

// Reads a shortcut as the designs write it: "Ins", "Ctrl+Del", "Alt+Enter", "Ctrl+F",
// "Esc", "F3", "Enter", "Alt+F4". Enter is the Return key (the keypad's Enter matches it
// too). An empty or unreadable text gives an empty sequence.
QKeySequence shortCut(const QString& text);

class MenuItem : public QAction {
    Q_OBJECT
public:
    // `owner` is the form (or widget inside it) the item belongs to as a component.
    MenuItem(QObject* parent, QWidget* owner, const QString& name);

    QString caption() const { return caption_; }
    // "-" makes the item a separator.
    void setCaption(const QString& caption);
    QKeySequence shortCut() const { return shortcut_; }
    void setShortCut(const QKeySequence& key);
    void setShortCut(const QString& key) { setShortCut(ui::shortCut(key)); }

    NotifyEvent onClick;
    // Runs onClick if the item is enabled; errors propagate to the caller.
    void click();

private:
    void showText();
    QString caption_;
    QKeySequence shortcut_;
};

class PopupMenu : public QMenu {
    Q_OBJECT
public:
    // `owner` is the form (or a widget inside it) the menu is a component of.
    PopupMenu(QWidget* owner, const QString& name);

    bool autoPopup() const { return autoPopup_; }
    void setAutoPopup(bool on) { autoPopup_ = on; }

    MenuItem* addItem(const QString& name, const QString& caption, const QString& key = {});
    MenuItem* addSeparatorItem(const QString& name);
    QList<MenuItem*> items() const;
    MenuItem* item(const QString& name) const;
    // The item whose shortcut is `key`, or null.
    MenuItem* findShortCut(const QKeySequence& key) const;

    // Runs before the menu is shown by a right click.
    NotifyEvent onPopup;

private:
    QWidget* owner_;
    bool autoPopup_ = true;
};

// The key sequence of a key event, as shortcuts are compared (keypad Enter reads as
// Return, the keypad flag is dropped).
QKeySequence keySequenceOf(int key, Qt::KeyboardModifiers modifiers);

} // namespace ui
