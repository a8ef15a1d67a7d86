#include "platform/ui/Menus.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace ui {

QKeySequence shortCut(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The designs say "Enter" for the Return key and "Ins" for Insert.
    QStringList parts = t.split(u'+');
    for (QString& p : parts) {
        const QString lower = p.trimmed().toLower();
        if (lower == QLatin1String("enter"))
            p = QStringLiteral("Return");
        else if (lower == QLatin1String("ins"))
            p = QStringLiteral("Ins");
        else if (lower == QLatin1String("del"))
            p = QStringLiteral("Del");
        else if (lower == QLatin1String("esc"))
            p = QStringLiteral("Esc");
        else
            p = p.trimmed();
    }
    return QKeySequence::fromString(parts.join(u'+'), QKeySequence::PortableText);
}

QKeySequence keySequenceOf(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    modifiers &= (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

MenuItem::MenuItem(QObject* parent, QWidget* owner, const QString& name) : QAction(parent) {
    app();
    setObjectName(name);
    setComponentClass(this, "TMenuItem");
    if (Form* form = parentForm(owner))
        form->addComponent(this);
    connect(this, &QAction::triggered, this, [this] { guarded(this, [this] { click(); }); });
}

void MenuItem::setCaption(const QString& caption) {
    caption_ = caption;
    setSeparator(caption == QLatin1String("-"));
    showText();
}

void MenuItem::setShortCut(const QKeySequence& key) {
    // The key is dispatched by the application (see Menus.h), never by Qt's shortcut map, so
    // it cannot fire twice or in the wrong window; the menu only shows it.
    shortcut_ = key;
    showText();
}

void MenuItem::showText() {
    // A separator is a line and nothing else. A shortcut is shown after a tab, in the words
    // users know: the Return key is "Enter" on their keyboards and in the designs.
    if (isSeparator()) {
        setText(QString());
        return;
    }
    QString key = shortcut_.toString(QKeySequence::NativeText);
    key.replace(QStringLiteral("Return"), QStringLiteral("Enter"));
    setText(key.isEmpty() ? caption_ : caption_ + u'\t' + key);
}

void MenuItem::click() {
    if (isEnabled())
        fire(onClick, this);
}

PopupMenu::PopupMenu(QWidget* owner, const QString& name) : QMenu(owner), owner_(owner) {
    app();
    setObjectName(name);
    setComponentClass(this, "TPopupMenu");
    if (Form* form = parentForm(owner))
        form->addComponent(this);
}

MenuItem* PopupMenu::addItem(const QString& name, const QString& caption, const QString& key) {
    auto* item = new MenuItem(this, owner_, name);
    item->setCaption(caption);
    if (!key.isEmpty())
        item->setShortCut(key);
    addAction(item);
    return item;
}

MenuItem* PopupMenu::addSeparatorItem(const QString& name) {
    return addItem(name, QStringLiteral("-"));
}

QList<MenuItem*> PopupMenu::items() const {
    QList<MenuItem*> out;
    for (QAction* a : actions())
        if (auto* m = qobject_cast<MenuItem*>(a))
            out << m;
    return out;
}

MenuItem* PopupMenu::item(const QString& name) const {
    for (MenuItem* m : items())
        if (m->objectName() == name)
            return m;
    return nullptr;
}

MenuItem* PopupMenu::findShortCut(const QKeySequence& key) const {
    if (key.isEmpty())
        return nullptr;
    for (MenuItem* m : items())
        if (!m->isSeparator() && !m->shortCut().isEmpty() && m->shortCut() == key)
            return m;
    return nullptr;
}

} // namespace ui
