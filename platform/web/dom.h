#pragma once

// The page's side of the platform, in dom.js: elements are named by the number the
// application gave them (id "tolmo-N"), texts are UTF-8.

#include <cstdint>

extern "C" {

// From now on the page hands its keys and its buttons' clicks to tolmo_web_key and
// tolmo_web_click (application.cpp); until tolmo_dom_listen(0).
void tolmo_dom_listen(int on);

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
void tolmo_dom_focus(int id);
void tolmo_dom_set_down(int id, int down);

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
