#pragma once

// The page's side of the platform, in dom.js: elements are named by the number the
// application gave them (id "tolmo-N"), texts are UTF-8.

#include <cstdint>

extern "C" {

void tolmo_dom_new_form(int id);
void tolmo_dom_new_button(int id, int form);
void tolmo_dom_new_canvas(int id, int form);
void tolmo_dom_remove(int id);

void tolmo_dom_set_title(const char* title);
void tolmo_dom_set_size(int id, int width, int height);
void tolmo_dom_set_font(int id, const char* name, int points);
void tolmo_dom_show(int id);
void tolmo_dom_set_text(int id, const char* text);
void tolmo_dom_set_bounds(int id, int left, int top, int width, int height);
// Left, top, width and height in CSS pixels, from the form's corner.
void tolmo_dom_bounds(int id, int* bounds);
void tolmo_dom_focus(int id);
int tolmo_dom_has_focus(int id);
void tolmo_dom_set_down(int id, int down);
// Where the keyboard's focus is: the number of the form it is in, and whether it is on one of
// that form's controls; 0 where it is on no element (the page itself); -1 where it is on one
// of the page's own elements.
int tolmo_dom_key_target(int* onControl);

// Draws `width` x `height` RGBA pixels over the canvas; none (width 0) shows the form's
// colour.
void tolmo_dom_paint(int id, const std::uint8_t* rgba, int width, int height);

// A copy of the text in lower case, in memory from malloc.
char* tolmo_dom_lower_case(const char* text);

// These two return to the browser until what they wait for has happened.
void tolmo_dom_wait_for_event();
void tolmo_dom_show_box(const char* title, const char* text);
// Ends a wait for an event.
void tolmo_dom_wake();
}
