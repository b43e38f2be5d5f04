/*
 * Writes points, sizes and rectangles as brace-and-comma text and reads them back. Reading ignores
 * the braces and takes the numbers in order, so all three parsers share one helper.
 */
#include "foundation/Geometry.h"

#include <QLocale>
#include <QRegularExpression>
#include <vector>

namespace {

// Negative zero equals 0 and is written as "0", not "-0".
QString number(double v)
{
    // Shortest form that reads back the same: "12", "0.5", "-3.25".
    return QString::number(v == 0 ? 0.0 : v, 'g', QLocale::FloatingPointShortest);
}

// Reads up to count numbers in order from the string; missing ones are 0.
std::vector<double> numbers(const QString& s, std::size_t count)
{
    static const QRegularExpression re(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    std::vector<double> out;
    auto it = re.globalMatch(s);
    while (it.hasNext() && out.size() < count) {
        bool ok = false;
        const double v = it.next().captured(0).toDouble(&ok);
        // A number too large for a double, such as "1e999", becomes 0 but keeps its place, so
        // later values do not shift.
        out.push_back(ok && std::isfinite(v) ? v : 0.0);
    }
    // "{{1, 2}, {3}}" read for four numbers gives 1, 2, 3, 0.
    out.resize(count, 0.0);
    return out;
}

} // namespace

QString stringFromPoint(const Point& p)
{
    return QStringLiteral("{%1, %2}").arg(number(p.x), number(p.y));
}

QString stringFromSize(const Size& s)
{
    return QStringLiteral("{%1, %2}").arg(number(s.width), number(s.height));
}

QString stringFromRect(const Rect& r)
{
    return QStringLiteral("{%1, %2}").arg(stringFromPoint(r.origin), stringFromSize(r.size));
}

Point pointFromString(const QString& s)
{
    const auto v = numbers(s, 2);
    return {v[0], v[1]};
}

Size sizeFromString(const QString& s)
{
    const auto v = numbers(s, 2);
    return {v[0], v[1]};
}

Rect rectFromString(const QString& s)
{
    const auto v = numbers(s, 4);
    return makeRect(v[0], v[1], v[2], v[3]);
}
