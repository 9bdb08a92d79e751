#pragma once
// The tab set of an Explorer window (tabLog): a strip of tabs along the bottom
// edge and, above it, the area where the controls of every tab live. The
// controls are children of the tab set itself, in its coordinates, and the
// window shows and hides them per tab itself; selecting a tab changes only the
// current index. Hiding the current tab moves the selection to a visible one.

#include <QString>
#include <QWidget>

class QTabBar;

class TabSet : public QWidget {
    Q_OBJECT
public:
    explicit TabSet(QWidget *parent = nullptr);

    // Adds a tab at the end with its (design) caption.
    void addTab(const QString &caption);
    int count() const;

    // The current tab; -1 when every tab is hidden.
    int Tab() const;
    // Selects a tab, as a user's click does (Click runs when it changes).
    void setTab(int index);
    bool TabVisible(int index) const;
    void setTabVisible(int index, bool visible);
    QString TabCaption(int index) const;
    void setTabCaption(int index, const QString &caption);

    QTabBar *tabBar() const { return mBar; }
    // Height of the tab strip along the bottom edge, in pixels.
    int stripHeight() const;

signals:
    // The current tab changed; PreviousTab is the tab that was current before.
    void Click(int PreviousTab);
    // The tab strip was double-clicked.
    void DblClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeStrip();

    QTabBar *mBar;
    int mCurrent = -1;
};
