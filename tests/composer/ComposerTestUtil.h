#pragma once
#include "composer/QCComposition.h"
#include "composer/QCRenderer.h"

#include <QByteArray>
#include <QImage>
#include <memory>

// A composition from inline JSON text; fails the test when it does not load.
std::shared_ptr<const QCComposition> compositionFrom(const QByteArray& json, const QString& folder = QString());

// Renders and returns the frame.
QImage renderNow(QCRenderer& r);

// A solid picture of one colour.
QImage solidPicture(QSize size, QColor color);

// The colour at fractions (fx, fy) of the picture, y from the bottom.
QColor probe(const QImage& img, double fx, double fy);
