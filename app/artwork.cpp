/*
 * Paints the program's picture at any requested size: a vertical gradient, a ruled page, a rising
 * curve and the program's name, each placed as fractions of the size so the picture scales.
 */
#include "app/artwork.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap quorvel_picture(const QSize &size)
{
    QPixmap pix(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(18, 40, 84));
    sky.setColorAt(1, QColor(58, 110, 165));
    // The gradient fill covers the whole pixmap, which is created without being cleared.
    p.fillRect(r, sky);
    // A ledger page with a rising line: payments kept, a search that goes on.
    const QRectF page(r.width() * 0.08, r.height() * 0.14, r.width() * 0.36, r.height() * 0.72);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(250, 248, 236));
    p.drawRoundedRect(page, 6, 6);
    p.setPen(QPen(QColor(150, 170, 200), 1));
    for (int i = 1; i < 8; ++i) {
        // i runs from 1 to 7, drawing seven rules at eighths of the page height, inset 8 pixels at
        // each side.
        const qreal y = page.top() + page.height() * i / 8.0;
        p.drawLine(QPointF(page.left() + 8, y), QPointF(page.right() - 8, y));
    }
    QPainterPath trend;
    trend.moveTo(r.width() * 0.5, r.height() * 0.8);
    trend.cubicTo(r.width() * 0.62, r.height() * 0.7, r.width() * 0.7, r.height() * 0.55, r.width() * 0.9,
                  r.height() * 0.22);
    p.setPen(QPen(QColor(0, 255, 0), qMax(2.0, r.height() / 40)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trend);
    QFont f = p.font();
    f.setBold(true);
    // For the 537 by 237 main picture this starts at int(237 / 7) = 33 pixels, and the loop below
    // shrinks it only while the name is wider than the 279-pixel text box.
    f.setPixelSize(qMax(10, int(r.height() / 7)));
    const QString name = QStringLiteral("QUORVEL 4");
    const QRectF textBox(r.width() * 0.46, r.height() * 0.74, r.width() * 0.52, r.height() * 0.24);
    // Narrow pictures (side panels) get a smaller name rather than a cut one.
    while (f.pixelSize() > 6 && QFontMetricsF(f).horizontalAdvance(name) > textBox.width())
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(textBox, Qt::AlignCenter, name);
    return pix;
}
