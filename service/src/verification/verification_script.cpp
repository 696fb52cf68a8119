/*
 * Holds the JavaScript that draws the checkbox and keeps its token in the page. Loading it
 * installs window.grecaptcha; render then builds a widget and returns its index in a shared list,
 * which reset and getResponse take as the id. Ticking the box posts the site key, stores the
 * returned token in the widget, starts the expiry timer and calls the page's callback. Widgets
 * stay in the list after a reset, so an id remains valid for the life of the page.
 */
#include "verification/verification_script.h"

namespace halvex {

// The script's own URL is read while it first runs, since document.currentScript is null in later
// callbacks; "token" resolved against /verification/api.js gives /verification/token. The attempt
// counter discards late answers: verify makes it 1, a reset during the request makes it 2, and the
// answer remembering 1 is ignored. clear empties the status line, so expire and the failure path
// must call it before showing their message. The early return keeps a second load from replacing
// the widget list. The text must not contain the raw string's closing sequence.
const char* const verification_script = R"js((function () {
  'use strict';
  if (window.grecaptcha && window.grecaptcha.halvexVerification) return;

  var scriptUrl = document.currentScript && document.currentScript.src ? document.currentScript.src : location.href;
  var tokenUrl = new URL('token', scriptUrl).toString();
  var widgets = [];

  var STYLE = [
    '.hxv{display:inline-flex;flex-direction:column;gap:4px;min-width:260px;padding:12px 14px;border-radius:6px;',
    'border:1px solid #d0d5dd;background:#f9fafb;color:#101828;font:14px/1.4 system-ui,sans-serif;text-align:left}',
    '.hxv[data-theme=dark]{border-color:#475467;background:#1d2939;color:#f2f4f7}',
    '.hxv label{display:flex;align-items:center;gap:10px;cursor:pointer;font-weight:500}',
    '.hxv input{width:22px;height:22px;margin:0;cursor:pointer}',
    '.hxv input:focus-visible{outline:2px solid #2e90fa;outline-offset:2px}',
    '.hxv input:disabled{cursor:default}',
    '.hxv-status{min-height:1.2em;font-size:12px;color:#475467}',
    '.hxv[data-theme=dark] .hxv-status{color:#d0d5dd}',
    '.hxv-status[data-state=error]{color:#d92d20}',
    '.hxv-brand{font-size:11px;color:#667085}'
  ].join('');

  function addStyle() {
    if (document.getElementById('halvex-verification-style')) return;
    var style = document.createElement('style');
    style.id = 'halvex-verification-style';
    style.textContent = STYLE;
    document.head.appendChild(style);
  }

  function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text) node.textContent = text;
    return node;
  }

  function call(callback, value) {
    if (typeof callback === 'function') callback(value);
  }

  function requestToken(siteKey) {
    return fetch(tokenUrl, {
      method: 'POST',
      credentials: 'omit',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ siteKey: siteKey })
    }).then(function (response) {
      return response.json().then(function (body) {
        if (!response.ok || typeof body.token !== 'string') throw new Error(body.error || 'verification refused');
        return body;
      });
    });
  }

  function Widget(container, parameters) {
    this.parameters = parameters;
    this.token = '';
    this.timer = 0;
    this.attempt = 0;
    var id = 'hxv-' + widgets.length;
    this.root = element('div', 'hxv');
    this.root.setAttribute('role', 'group');
    this.root.setAttribute('aria-label', 'Human verification');
    this.root.setAttribute('data-theme', parameters.theme === 'dark' ? 'dark' : 'light');
    var label = element('label');
    this.box = element('input');
    this.box.type = 'checkbox';
    this.box.id = id;
    this.box.setAttribute('aria-describedby', id + '-status');
    label.appendChild(this.box);
    label.appendChild(element('span', '', "I'm not a robot"));
    this.status = element('span', 'hxv-status');
    this.status.id = id + '-status';
    this.status.setAttribute('aria-live', 'polite');
    this.root.appendChild(label);
    this.root.appendChild(this.status);
    this.root.appendChild(element('span', 'hxv-brand', 'Halvex human verification'));
    container.appendChild(this.root);
    var widget = this;
    this.box.addEventListener('change', function () {
      if (widget.box.checked) widget.verify();
    });
  }

  Widget.prototype.show = function (text, state) {
    this.status.textContent = text;
    this.status.setAttribute('data-state', state || '');
  };

  Widget.prototype.verify = function () {
    var widget = this;
    var attempt = ++this.attempt;
    this.box.disabled = true;
    this.show('Verifying…');
    requestToken(this.parameters.sitekey).then(
      function (answer) {
        if (attempt !== widget.attempt) return;
        widget.token = answer.token;
        widget.show('Verified');
        widget.timer = setTimeout(function () { widget.expire(); }, answer.expiresIn * 1000);
        call(widget.parameters.callback, answer.token);
      },
      function () {
        if (attempt !== widget.attempt) return;
        widget.clear();
        widget.show('Verification failed. Check your connection and try again.', 'error');
        call(widget.parameters['error-callback']);
      }
    );
  };

  Widget.prototype.clear = function () {
    this.attempt++;
    clearTimeout(this.timer);
    this.token = '';
    this.box.checked = false;
    this.box.disabled = false;
    this.show('');
  };

  Widget.prototype.expire = function () {
    this.clear();
    this.show('Verification expired. Check the box again.', 'error');
    call(this.parameters['expired-callback']);
  };

  function widgetAt(id) {
    var widget = widgets[id === undefined ? 0 : id];
    if (!widget) throw new Error('No verification widget with id ' + id);
    return widget;
  }

  window.grecaptcha = {
    halvexVerification: true,
    render: function (container, parameters) {
      var target = typeof container === 'string' ? document.getElementById(container) : container;
      if (!target) throw new Error('Verification container not found');
      addStyle();
      widgets.push(new Widget(target, parameters || {}));
      return widgets.length - 1;
    },
    ready: function (callback) {
      setTimeout(callback, 0);
    },
    reset: function (id) {
      widgetAt(id).clear();
    },
    getResponse: function (id) {
      return widgetAt(id).token;
    }
  };
})();
)js";

}  // namespace halvex
