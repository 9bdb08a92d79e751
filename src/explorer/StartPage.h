#pragma once
// The start page of an Explorer window (picDefault), shown while no log is: six
// picture buttons, each a normal picture with a hover twin laid over it. The
// twin shows while the pointer is on the button and only the twin answers a
// click. A twin's Tag of "*" marks its command as unavailable: it then never
// shows and its click does nothing.

#include "ExplorerHost.h"

#include <QLabel>
#include <QString>
#include <QWidget>
#include <array>

class QMouseEvent;

class PictureButton : public QLabel {
    Q_OBJECT
public:
    // The picture is read now, or with LoadPicture when `loadNow` is false.
    PictureButton(const QString &pictureName, QWidget *parent, bool loadNow = true);
    void LoadPicture();
    QString Tag;

signals:
    void MouseMove();
    void Click();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(QWidget *parent = nullptr);

    // The buttons in their grid order: Download, Open file, Settings (row 1),
    // Update HPD, Manual, Products (row 2).
    static constexpr int ButtonCount = 6;
    static StartPageAction ActionOf(int button);

    PictureButton *imgDownload, *imgOpenFile, *imgSettings, *imgUpdateHPD, *imgManual, *imgProducts;
    PictureButton *imgDownloadHov, *imgOpenFileHov, *imgSettingsHov, *imgUpdateHPDHov, *imgManualHov,
        *imgProductsHov;

    PictureButton *normal(int button) const { return mNormal[std::size_t(button)]; }
    // A button's hover twin, as it is (its picture may not be read yet).
    PictureButton *twin(int button) const { return mHover[std::size_t(button)]; }
    // A hover twin, its picture read.
    PictureButton *hover(int button) const
    {
        LoadHoverPictures();
        return mHover[std::size_t(button)];
    }
    void HideHoverPictures();

signals:
    // A button whose command is available was clicked.
    void ActionClicked(StartPageAction action);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The twins' pictures are read when the pointer first comes over a button:
    // reading pictures is a good part of what showing the first window costs.
    void LoadHoverPictures() const;

    std::array<PictureButton *, ButtonCount> mNormal{};
    std::array<PictureButton *, ButtonCount> mHover{};
    mutable bool mHoverLoaded = false;
};
