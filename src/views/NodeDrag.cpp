#include "NodeDrag.h"

#include <QCoreApplication>
#include <QMimeData>

DragNode gObjDragNode;
bool gBlnNodeDragPending = false;
bool gBlnDragFromExpCalc = false;
bool gBlnCut = false;
bool gBlnDragMove = false;

void ResetNodeDragState()
{
    gObjDragNode.clear();
    gBlnNodeDragPending = false;
    gBlnDragFromExpCalc = false;
    gBlnCut = false;
    gBlnDragMove = false;
}

QString NodeDragMimeType()
{
    return QStringLiteral("application/x-corvexpro-node");
}

QByteArray NodeDragData(const QString &key)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + key.toUtf8();
}

QString DraggedNodeKey(const QMimeData *data)
{
    if (!data || !data->hasFormat(NodeDragMimeType()))
        return QString();
    const QByteArray bytes = data->data(NodeDragMimeType());
    const qsizetype newline = bytes.indexOf('\n');
    if (newline < 0 || bytes.left(newline) != QByteArray::number(QCoreApplication::applicationPid()))
        return QString();
    return QString::fromUtf8(bytes.mid(newline + 1));
}
