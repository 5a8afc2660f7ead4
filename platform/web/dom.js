// The platform's page side: the form's block, its button and canvas, the error box, the
// page's keys and clicks, and the waits that hand the page back to the browser. Elements are
// "tolmo-N" by the number the C++ side gives them; the forms go into the page's element with
// the id "tolmo".

var tolmoDomLibrary = {
  $TolmoDom__deps: ['tolmo_web_key', 'tolmo_web_click', 'malloc', 'free'],
  $TolmoDom: {
    listening: false,  // the C++ side takes keys and clicks
    boxOpen: false,
    wake: null,  // ends the wait for an event
    element: function (id) { return document.getElementById('tolmo-' + id); },
    // A key goes to the C++ side with where the focus was: in a form (its number) and on one
    // of its controls or not, or on no element (form 0). The box's keys are the box's own, and
    // a key for one of the page's own elements (the texture chooser) is that element's. The C++
    // side says whether the browser's own action for it is cancelled.
    onKey: function (event) {
      if (!TolmoDom.listening || TolmoDom.boxOpen) return;
      var focused = document.activeElement;
      var form = 0;
      var onControl = 0;
      if (focused && focused !== document.body && focused !== document.documentElement) {
        var block = focused.closest('.tolmo-form');
        if (!block) return;
        form = Number(block.id.substring('tolmo-'.length));
        onControl = focused === block ? 0 : 1;
      }
      var code = TolmoDom.newString(event.code || '');
      var key = TolmoDom.newString(event.key || '');
      var cancel = _tolmo_web_key(form, onControl, event.type === 'keydown' ? 1 : 0,
                                  event.repeat ? 1 : 0, event.shiftKey ? 1 : 0,
                                  event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0, code, key);
      _free(code);
      _free(key);
      if (cancel) event.preventDefault();
    },
    // The text in UTF-8, in memory from malloc.
    newString: function (text) {
      var size = lengthBytesUTF8(text) + 1;
      var copy = _malloc(size);
      stringToUTF8(text, copy, size);
      return copy;
    },
  },

  tolmo_dom_listen: function (on) {
    if (on && !TolmoDom.listening) {
      document.addEventListener('keydown', TolmoDom.onKey, true);
      document.addEventListener('keyup', TolmoDom.onKey, true);
    } else if (!on && TolmoDom.listening) {
      document.removeEventListener('keydown', TolmoDom.onKey, true);
      document.removeEventListener('keyup', TolmoDom.onKey, true);
    }
    TolmoDom.listening = !!on;
  },

  tolmo_dom_new_form: function (id) {
    var form = document.createElement('div');
    form.id = 'tolmo-' + id;
    form.className = 'tolmo-form';
    form.hidden = true;
    // A press on the form's block, away from its button, leaves the focus where it is.
    form.addEventListener('mousedown', function (event) {
      if (event.target === form || event.target.tagName === 'CANVAS') event.preventDefault();
    });
    document.getElementById('tolmo').appendChild(form);
  },
  tolmo_dom_new_button: function (id, form) {
    var button = document.createElement('button');
    button.id = 'tolmo-' + id;
    button.type = 'button';
    button.addEventListener('click', function () {
      if (TolmoDom.listening) _tolmo_web_click(id);
    });
    TolmoDom.element(form).appendChild(button);
  },
  tolmo_dom_new_canvas: function (id, form) {
    var canvas = document.createElement('canvas');
    canvas.id = 'tolmo-' + id;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', 'The texture\'s relief, lit by a light spot that travels over it');
    TolmoDom.element(form).appendChild(canvas);
  },
  tolmo_dom_remove: function (id) {
    var element = TolmoDom.element(id);
    if (element) element.remove();
  },

  tolmo_dom_set_title: function (title) { document.title = UTF8ToString(title); },
  tolmo_dom_set_size: function (id, width, height) {
    var style = TolmoDom.element(id).style;
    style.width = width + 'px';
    style.height = height + 'px';
  },
  tolmo_dom_set_font: function (id, name, points) {
    TolmoDom.element(id).style.font = points + 'pt "' + UTF8ToString(name) + '", sans-serif';
  },
  tolmo_dom_show: function (id) {
    var form = TolmoDom.element(id);
    form.hidden = false;
    if (form.focusControl) form.focusControl.focus({focusVisible: true});
  },
  tolmo_dom_set_text: function (id, text) { TolmoDom.element(id).textContent = UTF8ToString(text); },
  tolmo_dom_set_bounds: function (id, left, top, width, height) {
    var element = TolmoDom.element(id);
    var style = element.style;
    style.left = left + 'px';
    style.top = top + 'px';
    style.width = width + 'px';
    style.height = height + 'px';
  },
  // A control of a form not yet shown takes the focus when its form is shown.
  tolmo_dom_focus: function (id) {
    var control = TolmoDom.element(id);
    control.closest('.tolmo-form').focusControl = control;
    control.focus({focusVisible: true});
  },
  tolmo_dom_set_down: function (id, down) { TolmoDom.element(id).classList.toggle('down', !!down); },

  // The canvas holds the frame at its own size, and the page's style stretches it over the
  // picture's bounds without smoothing (image-rendering: pixelated): the browser scales it
  // straight to the device's pixels, so at any pixel ratio each frame pixel is one rounding of
  // the frame's grid, and a new ratio (zoom, another screen) needs nothing from here. Until the
  // first frame the canvas has no context and is clear, so the form's colour shows; a picture
  // taken away leaves the form's colour too.
  tolmo_dom_paint: function (id, rgba, width, height) {
    var canvas = TolmoDom.element(id);
    // The canvas keeps its context and one image of the frame's size from frame to frame.
    if (!canvas.context) canvas.context = canvas.getContext('2d', {alpha: false});
    var context = canvas.context;
    if (width === 0) {
      context.fillStyle = getComputedStyle(canvas.parentElement).backgroundColor;
      context.fillRect(0, 0, canvas.width, canvas.height);
      return;
    }
    if (canvas.width !== width || canvas.height !== height || !canvas.frame) {
      canvas.width = width;
      canvas.height = height;
      canvas.frame = context.createImageData(width, height);
    }
    canvas.frame.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    context.putImageData(canvas.frame, 0, 0);
  },

  tolmo_dom_lower_case: function (text) { return TolmoDom.newString(UTF8ToString(text).toLowerCase()); },

  tolmo_dom_wait_for_event: function () {
    return Asyncify.handleSleep(function (wakeUp) { TolmoDom.wake = wakeUp; });
  },
  tolmo_dom_wake: function () {
    var wake = TolmoDom.wake;
    TolmoDom.wake = null;
    // After the browser's handler that queued the event has returned.
    if (wake) setTimeout(wake, 0);
  },

  // A modal box over the page: its title, the text, and OK, which has the focus. Enter and
  // Space press OK, Escape closes the box too.
  tolmo_dom_show_box: function (title, text) {
    var heading = UTF8ToString(title);
    var message = UTF8ToString(text);
    return Asyncify.handleSleep(function (wakeUp) {
      var box = document.createElement('dialog');
      box.className = 'tolmo-box';
      box.setAttribute('role', 'alertdialog');
      var titleBar = document.createElement('h1');
      titleBar.textContent = heading;
      var body = document.createElement('p');
      body.textContent = message;
      var buttons = document.createElement('form');
      buttons.method = 'dialog';
      var ok = document.createElement('button');
      ok.textContent = 'OK';
      buttons.appendChild(ok);
      box.append(titleBar, body, buttons);
      box.setAttribute('aria-labelledby', titleBar.id = 'tolmo-box-title');
      var focused = document.activeElement;
      box.addEventListener('close', function () {
        TolmoDom.boxOpen = false;
        box.remove();
        if (focused && focused.isConnected) focused.focus();
        wakeUp();
      });
      document.body.appendChild(box);
      TolmoDom.boxOpen = true;
      box.showModal();
      ok.focus();
    });
  },
};

// Every function here may find the page's elements through TolmoDom.
Object.keys(tolmoDomLibrary).forEach(function (name) {
  if (name[0] !== '$') tolmoDomLibrary[name + '__deps'] = ['$TolmoDom'];
});
mergeInto(LibraryManager.library, tolmoDomLibrary);
