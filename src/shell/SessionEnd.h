#pragma once
// The end of the desktop session (logout, shutdown) as the main window sees it:
// whether the user may be asked now, and a way to ask the session manager to stop
// the logout. The main window's handler works through this interface; the
// program hands it Qt's session manager, which only Qt itself can make.

class QSessionManager;

class SessionEndRequest {
public:
    virtual ~SessionEndRequest() = default;
    // Whether the program may show its questions now. The session manager may
    // make the program wait for its turn, or refuse.
    virtual bool allowsInteraction() = 0;
    // Asks the session manager to stop the logout: the program's data is not
    // committed. Where the manager allows no interaction at all, the logout may
    // go on regardless.
    virtual void cancel() = 0;
};

// Qt's session manager during QGuiApplication::commitDataRequest.
class QtSessionEndRequest : public SessionEndRequest {
public:
    explicit QtSessionEndRequest(QSessionManager &manager) : mManager(manager) {}
    bool allowsInteraction() override;
    void cancel() override;

private:
    QSessionManager &mManager;
};
