// Percent-decoding of a URL-encoded text.
#pragma once

// Decodes every "%XX" (two hex digits) of text in place.  A '%' that is not
// followed by two hex digits stays as it is; '+' stays '+'.  The text only
// shrinks, so it never outgrows its buffer.  0, or -1 for a null text.
int get_url_decode(char *text);
