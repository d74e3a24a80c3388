#pragma once

#include "pages/PageBounds.h"

#include <QString>

namespace urok {

// Word and LibreOffice Writer save pages that a browser shows one way and the
// rich text view another, because the view reads only part of CSS and
// cascades it its own way. This rewrites a decoded page (style sheets already
// out of their comments) into HTML the view shows as a browser does:
// - rules of simple selectors (p, .Mso, p.MsoNormal) move into the style of
//   the elements they match, under the element's own style, since the view
//   would otherwise apply a paragraph's sheet font over the inline font of a
//   run inside it;
// - lengths in pt, cm, mm, in and pc become pixels, borders are written in
//   the one order the view reads, "windowtext" is black, "justify" and a
//   declared font size reach the view through attributes it honours;
// - "background: transparent", which the view paints over a row's colour,
//   is dropped, as is Word's mso- markup and its <![if ...]> marks;
// - headings with a size of their own become paragraphs of that size.
// Adds no element, attribute value from outside the page or URL of its own;
// a page whose rewriting would grow past a bound is returned as it came. In
// either case a tag's attributes beyond MaxTagAttributes are left out, and
// counted in `report`.
QString browserLikeHtml(const QString &html, PageBoundsReport *report = nullptr);

} // namespace urok
