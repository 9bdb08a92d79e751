/*
 * Keeps the program-wide node drag and cut state, and writes or reads a node key in MIME data:
 * SetNodeDragData stamps this process's id beside the key, and DraggedNodeKey gives the key back
 * only when that id matches.
 */
#include "NodeDrag.h"

#include "NodeKeys.h"

#include <QCoreApplication>
#include <QMimeData>

DragNode gObjDragNode;
bool gBlnNodeDragPending = false;
bool gBlnDragFromExpCalc = false;
bool gBlnCut = false;
bool gBlnDragMove = false;

namespace {

const QString kProcessMimeType = QStringLiteral("application/x-corvexpro-process");

QByteArray processId()
{
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

void NodeDropped()
{
    gObjDragNode.clear();
    gBlnNodeDragPending = false;
    gBlnDragFromExpCalc = false;
    gBlnDragMove = false;
}

void ResetNodeDragState()
{
    NodeDropped();
    gBlnCut = false;
}

void SetNodeDragData(QMimeData &data, const QString &key)
{
    data.setData(QLatin1String(kNodeKeyMimeType), key.toUtf8());
    data.setData(kProcessMimeType, processId());
}

QString DraggedNodeKey(const QMimeData *data)
{
    // Missing data, no key format, or a process id that differs or is absent each give an empty
    // key.
    if (!data || !data->hasFormat(QLatin1String(kNodeKeyMimeType)) || data->data(kProcessMimeType) != processId())
        return QString();
    return QString::fromUtf8(data->data(QLatin1String(kNodeKeyMimeType)));
}
