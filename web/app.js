// KORU desktop in the browser: signs the clerk in, then keeps one WebSocket
// to the server and draws the windows, message boxes and files it sends,
// sending back the clerk's input (accept, select, tab, key, field and window
// events, answers). Plain script, no build step.
(function () {
  "use strict";

  // Dialog units to pixels: the proportions of the windows' own 8-point
  // font, scaled to the page's 13-pixel type.
  const DU_X = 1.8;
  const DU_Y = 2;
  // The height of one line of text, in dialog units.
  const LINE_DU = 10;

  const EVENT = {
    scrollUp: 0x03, scrollDown: 0x04, pageUp: 0x05, pageDown: 0x06,
    scrollTop: 0x07, scrollBottom: 0x08, locate: 0x09,
    expanded: 0x0b, contracted: 0x0c, headerPressed: 0x10a,
    closeWindow: 0x201,
  };
  const KEY = { shift: 0x100, ctrl: 0x200, alt: 0x400, f1: 0x70, insert: 0x2d, del: 0x2e, esc: 0x1b };
  // The keys of the row editor of a list edited in place, and the labels of
  // its cell editors.
  const EDIT_KEY = { Tab: 0x09, Enter: 0x0d, ArrowUp: 0x26, ArrowDown: 0x28 };
  const CELL_EDITOR = /^\?EIP:/;
  // The event the host posts to show a hidden window again (the menu tree).
  const SHOW_WINDOW_EVENT = 99999;
  // The toolkit's own actions of the frame's menus, carried out here.
  const ACTION = { windowList: 1, tile: 2, cascade: 3, arrange: 4, cut: 10, copy: 11, paste: 12 };
  // The height of one row of a list, in pixels: a long list is drawn a page
  // at a time over a scroll area as tall as all its rows.
  const ROW_PX = 20;
  const NO_RIGHTS = "No tiene derecho a ninguna opción de este módulo.";

  const BUTTON_TEXT = {
    OK: "Aceptar", Yes: "Sí", No: "No", Abort: "Anular", Retry: "Reintentar",
    Ignore: "Omitir", Cancel: "Cancelar", Help: "Ayuda",
  };
  const MESSAGE_ICON = { question: "?", exclamation: "!", information: "i", stop: "✕" };
  // Glyphs for the standard icons a button may name; others show their tip.
  const ICON_GLYPH = {
    save: "💾", print: "🖨", open: "📂", new: "📄", cut: "✂", copy: "⧉", paste: "📋",
    help: "?", tick: "✓", cross: "✕", delete: "🗑", find: "🔍", zoom: "🔍", exit: "⏻",
    close: "✕", exits: "✕", insert: "＋", subir1: "⇤", expandir: "⊞", contraer: "⊟", change: "✎", first: "⏮", last: "⏭", next: "▶", prior: "◀",
    previous: "◀", up: "▲", down: "▼", calendar: "📅", excel: "▦", pick: "…", ellipsis: "…",
  };

  const $ = (id) => document.getElementById(id);

  const state = {
    csrf: "",
    user: "",
    socket: null,
    retry: 0,
    windows: new Map(), // id -> {data, frame, body}
    messages: new Map(), // thread -> element
    dirty: new Map(), // "win:ctrl" -> text typed and not yet accepted
    sent: new Map(), // "win:ctrl" -> text last accepted
    pages: new Map(), // "win:ctrl" -> the page of a long list asked for while scrolling
    zTop: 10,
    cascade: 0,
    opened: 0, // windows opened since the socket opened
    lastField: null, // the text field the clerk was last in, for Cut, Copy and Paste
    pointerFocus: false, // the next focus comes from a click, which places the caret itself
    redrawing: false, // a window's controls are being replaced
  };

  // ---- small helpers -------------------------------------------------------

  function el(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined && text !== null) e.textContent = text;
    return e;
  }

  // "&Nombre" shows as "Nombre": the ampersand marks the hot key.
  function caption(text) {
    return String(text || "").replace(/&&/g, "\u0000").replace(/&/g, "").replace(/\u0000/g, "&");
  }

  function toast(text, kind) {
    const t = el("div", "toast" + (kind ? " toast-" + kind : ""), text);
    $("toasts").appendChild(t);
    setTimeout(() => t.classList.add("toast-out"), 4000);
    setTimeout(() => t.remove(), 4600);
    return t;
  }

  function readCsrf() {
    const meta = document.querySelector('meta[name="csrf"]');
    const value = meta ? meta.getAttribute("content") || "" : "";
    if (value && value !== "{{CSRF}}") return value;
    const m = document.cookie.match(/(?:^|;\s*)csrf=([^;]+)/);
    return m ? decodeURIComponent(m[1]) : "";
  }

  function send(message) {
    if (!state.socket || state.socket.readyState !== WebSocket.OPEN) {
      toast("Sin conexión con el servidor", "error");
      return;
    }
    message.csrf = state.csrf;
    state.socket.send(JSON.stringify(message));
  }

  function keyOf(win, control) {
    return win + ":" + control;
  }

  // ---- sign-in and session -------------------------------------------------

  function showSignIn(error) {
    closeSocket();
    $("desktop").hidden = true;
    $("signin").hidden = false;
    const e = $("signin-error");
    e.hidden = !error;
    e.textContent = error || "";
    $("signin-user").focus();
  }

  function showDesktop() {
    $("signin").hidden = true;
    $("desktop").hidden = false;
    $("desktop-user").textContent = state.user;
    connect();
  }

  async function signIn(ev) {
    ev.preventDefault();
    const form = $("signin-form");
    const body = new URLSearchParams(new FormData(form));
    const button = form.querySelector("button");
    button.disabled = true;
    try {
      const res = await fetch("/login", {
        method: "POST",
        headers: { Accept: "application/json", "Content-Type": "application/x-www-form-urlencoded" },
        body: body.toString(),
        credentials: "same-origin",
      });
      const data = await res.json().catch(() => ({}));
      if (!res.ok) {
        showSignIn(data.error || "No se pudo iniciar la sesión");
        return;
      }
      state.csrf = data.csrf || "";
      state.user = data.user || "";
      $("signin-password").value = "";
      showDesktop();
    } catch (e) {
      showSignIn("El servidor no responde");
    } finally {
      button.disabled = false;
    }
  }

  async function signOut() {
    try {
      await fetch("/logout", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ csrf: state.csrf }),
        credentials: "same-origin",
      });
    } catch (e) {
      /* the session ends on the server by time anyway */
    }
    clearDesktop();
    state.csrf = "";
    showSignIn("");
  }

  async function start() {
    $("signin-form").addEventListener("submit", signIn);
    $("desktop-signout").addEventListener("click", signOut);
    document.addEventListener("keydown", onKeyDown, true);
    document.addEventListener("focusin", onFocusIn);
    document.addEventListener("pointerdown", () => (state.pointerFocus = true), true);
    document.addEventListener("keydown", () => (state.pointerFocus = false), true);
    state.csrf = readCsrf();
    try {
      const res = await fetch("/api/session", { credentials: "same-origin" });
      if (res.ok) {
        const data = await res.json();
        state.user = data.user || "";
        state.csrf = data.csrf || state.csrf;
        showDesktop();
        return;
      }
    } catch (e) {
      /* fall through to the sign-in form */
    }
    showSignIn("");
  }

  // ---- the socket ----------------------------------------------------------

  function connect() {
    closeSocket();
    const url = (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/ws";
    const socket = new WebSocket(url);
    state.socket = socket;
    socket.addEventListener("open", () => {
      state.retry = 0;
      // The server sends every open window and waiting message again.
      clearDesktop();
      $("desktop-status").textContent = "";
      state.opened = 0;
      // A clerk whose windows were all refused sees why, not an empty desktop.
      setTimeout(() => {
        if (state.socket === socket && state.opened === 0 && !state.messages.size) showEmptyNote(NO_RIGHTS);
      }, 2500);
    });
    socket.addEventListener("message", (ev) => {
      let message;
      try {
        message = JSON.parse(ev.data);
      } catch (e) {
        console.warn("KORU: a frame that is not JSON", ev.data);
        return;
      }
      try {
        onMessage(message);
      } catch (e) {
        console.error("KORU: cannot show", message, e);
      }
    });
    socket.addEventListener("close", () => {
      if (state.socket !== socket) return;
      state.socket = null;
      $("desktop-status").textContent = "Sin conexión; reintentando…";
      // A session that ended sends the clerk back to sign in.
      fetch("/api/session", { credentials: "same-origin" })
        .then((res) => {
          if (res.status === 401) {
            clearDesktop();
            showSignIn("La sesión ha terminado");
          } else {
            const delay = Math.min(10000, 500 * Math.pow(2, state.retry++));
            setTimeout(() => {
              if (!$("desktop").hidden && !state.socket) connect();
            }, delay);
          }
        })
        .catch(() => setTimeout(() => !state.socket && connect(), 3000));
    });
  }

  function closeSocket() {
    const s = state.socket;
    state.socket = null;
    if (s) s.close();
  }

  function onMessage(m) {
    switch (m.type) {
      case "window":
        showWindow(m.window);
        break;
      case "close":
        closeWindow(m.window);
        break;
      case "message":
        showMessageBox(m);
        break;
      case "file":
        openFile(m);
        break;
      case "error":
        toast(m.text || "Entrada rechazada", "error");
        if (m.window && m.control) refocus(m.window, m.control);
        break;
      case "clipboard":
        putOnClipboard(String(m.text || ""));
        break;
      default:
        console.warn("KORU: unknown message", m);
    }
  }

  // Takes the clerk back to a field the server refused, its text (as the
  // window holds it) selected for typing again.
  function refocus(windowId, controlId) {
    const w = state.windows.get(windowId);
    if (!w || state.messages.size) return;
    const target = focusableOf(w.body, controlId);
    if (!target) return;
    target.focus({ preventScroll: false });
    if (typeof target.select === "function" && target.type !== "checkbox" && target.type !== "radio") target.select();
  }

  function showEmptyNote(text) {
    let note = $("empty-note");
    if (!note) {
      note = el("p", "empty-note");
      note.id = "empty-note";
      note.setAttribute("role", "status");
      $("area").appendChild(note);
    }
    note.textContent = text;
    note.hidden = !text;
  }

  // ---- the clipboard ---------------------------------------------------------

  // Puts text on the clerk's clipboard. Without the browser's permission it
  // tries the older copy command, and failing that shows the text selected
  // for the clerk to copy.
  function putOnClipboard(text) {
    const fallback = () => {
      const area = el("textarea", "clipboard-text");
      area.value = text;
      document.body.appendChild(area);
      area.select();
      let copied = false;
      try {
        copied = document.execCommand("copy");
      } catch (e) {
        copied = false;
      }
      area.remove();
      if (copied) return;
      const t = toast("Copie el texto (Ctrl+C):", "info");
      const shown = el("textarea", "clipboard-shown");
      shown.readOnly = true;
      shown.value = text;
      t.appendChild(shown);
      shown.select();
    };
    if (navigator.clipboard && window.isSecureContext) navigator.clipboard.writeText(text).catch(fallback);
    else fallback();
  }

  function fieldForEdit() {
    const at = document.activeElement;
    if (at && at.matches("input, textarea") && at.closest(".win-body")) return at;
    const f = state.lastField;
    return f && f.isConnected && !f.disabled ? f : null;
  }

  // Cut, Copy and Paste of the frame's Edit menu, on the field the clerk was in.
  async function clipboardAction(action) {
    const f = fieldForEdit();
    if (!f) return;
    const start = f.selectionStart ?? 0;
    const end = f.selectionEnd ?? f.value.length;
    const chosen = f.value.slice(start, end);
    if (action === ACTION.copy || action === ACTION.cut) {
      if (!chosen) return f.focus();
      putOnClipboard(chosen);
      if (action === ACTION.cut && !f.readOnly) {
        f.focus();
        f.setRangeText("", start, end, "end");
        f.dispatchEvent(new Event("input", { bubbles: true }));
      } else f.focus();
      return;
    }
    if (f.readOnly) return f.focus();
    let text = null;
    try {
      text = navigator.clipboard ? await navigator.clipboard.readText() : null;
    } catch (e) {
      text = null;
    }
    f.focus();
    if (text === null) {
      toast("El navegador no deja leer el portapapeles: pegue con Ctrl+V", "info");
      return;
    }
    f.setRangeText(text, start, end, "end");
    f.dispatchEvent(new Event("input", { bubbles: true }));
  }

  // ---- arranging the windows -------------------------------------------------

  function clerkWindows() {
    return Array.from(state.windows.values()).filter((w) => !w.docked);
  }

  function arrangeWindows(action) {
    const shown = clerkWindows().filter((w) => !w.frame.hidden);
    shown.sort((a, b) => Number(a.frame.style.zIndex) - Number(b.frame.style.zIndex));
    const area = $("area");
    const width = area.clientWidth;
    const height = area.clientHeight;
    if (action === ACTION.cascade) {
      shown.forEach((w, i) => {
        untile(w);
        w.frame.style.left = 16 + i * 26 + "px";
        w.frame.style.top = 16 + i * 26 + "px";
        bringToFront(w.frame);
      });
    } else if (action === ACTION.tile) {
      // Side by side in a grid as square as the windows allow; each window
      // scrolls inside its tile.
      const columns = Math.ceil(Math.sqrt(shown.length));
      const rows = Math.ceil(shown.length / Math.max(1, columns));
      const tileW = Math.floor(width / Math.max(1, columns));
      const tileH = Math.floor(height / Math.max(1, rows));
      shown.forEach((w, i) => {
        w.frame.style.left = (i % columns) * tileW + "px";
        w.frame.style.top = Math.floor(i / columns) * tileH + "px";
        w.tile = { width: tileW - 4, height: Math.max(80, tileH - 40) };
        sizeToTile(w);
      });
    } else if (action === ACTION.arrange) {
      // Back inside the desktop, each at its own size.
      for (const w of shown) {
        untile(w);
        fitInArea(w);
      }
    }
  }

  // A tiled window keeps to its tile, also when it is drawn again.
  function sizeToTile(w) {
    w.frame.style.maxWidth = (w.tile ? w.tile.width : $("area").clientWidth) + "px";
    w.body.style.maxHeight = w.tile ? w.tile.height + "px" : "";
  }
  function untile(w) {
    w.tile = null;
    sizeToTile(w);
  }

  // Moves a window back inside the desktop area where it reaches past it.
  function fitInArea(w) {
    const area = $("area");
    const left = Math.min(w.frame.offsetLeft, Math.max(0, area.clientWidth - w.frame.offsetWidth));
    const top = Math.min(w.frame.offsetTop, Math.max(0, area.clientHeight - w.frame.offsetHeight));
    w.frame.style.left = Math.max(0, left) + "px";
    w.frame.style.top = Math.max(0, top) + "px";
  }

  // Brings a clerk's window to the front with the focus in it; a hidden one
  // (the menu tree after it started a function) is asked to show again.
  function activate(w) {
    if (w.frame.hidden) {
      send({ type: "window_event", window: w.data.id, event: SHOW_WINDOW_EVENT });
      return;
    }
    bringToFront(w.frame);
    focusWindow(w);
  }

  // The entries of the Window menu: every window of the clerk, hidden ones
  // marked, the front one ticked.
  function windowListItems() {
    const out = [];
    const front = activeWindow();
    clerkWindows().forEach((w, i) => {
      const hidden = w.frame.hidden;
      const text = (i + 1) + " " + (w.data.title || "") + (hidden ? " (oculta)" : "");
      const item = el("button", "menu-item window-item" + (w === front ? " current" : ""), text);
      item.type = "button";
      item.dataset.window = w.data.id;
      item.addEventListener("click", () => {
        closeMenus();
        activate(w);
      });
      out.push(item);
    });
    return out;
  }

  function clearDesktop() {
    showEmptyNote("");
    for (const w of state.windows.values()) w.frame.remove();
    state.windows.clear();
    for (const box of state.messages.values()) box.remove();
    state.messages.clear();
    $("modal-layer").hidden = true;
    state.dirty.clear();
    state.sent.clear();
    state.cascade = 0;
  }

  // ---- files ---------------------------------------------------------------

  function openFile(m) {
    if (m.inline) {
      const opened = window.open(m.url, "_blank", "noopener");
      if (opened) return;
      // A blocked pop-up: the clerk opens it from the notice.
      const t = toast("", "info");
      const a = el("a", "", "Abrir " + (m.name || "el archivo"));
      a.href = m.url;
      a.target = "_blank";
      a.rel = "noopener";
      t.appendChild(a);
      return;
    }
    const a = el("a");
    a.href = m.url;
    a.download = m.name || "";
    document.body.appendChild(a);
    a.click();
    a.remove();
  }

  // ---- message boxes -------------------------------------------------------

  function showMessageBox(m) {
    const old = state.messages.get(m.thread);
    if (old) old.remove();
    const layer = $("modal-layer");
    const box = el("div", "msgbox");
    box.setAttribute("role", "alertdialog");
    box.setAttribute("aria-modal", "true");
    box.appendChild(el("div", "msgbox-caption", m.caption || "KORU"));
    const main = el("div", "msgbox-main");
    if (m.icon && m.icon !== "none") main.appendChild(el("div", "msgbox-icon msgbox-icon-" + m.icon, MESSAGE_ICON[m.icon] || ""));
    const text = el("div", "msgbox-text");
    for (const line of String(m.text || "").split("|")) text.appendChild(el("p", "", line));
    main.appendChild(text);
    box.appendChild(main);
    const buttons = el("div", "msgbox-buttons");
    let focus = null;
    const answer = (name) => {
      box.remove();
      state.messages.delete(m.thread);
      layer.hidden = state.messages.size === 0;
      send({ type: "answer", thread: m.thread, button: name });
      const back = activeWindow();
      if (back && !state.messages.size) focusWindow(back);
      // The refusal of the first window answered, an empty desktop says why.
      if (!back && state.opened === 0 && !state.messages.size) showEmptyNote(NO_RIGHTS);
    };
    for (const name of m.buttons || ["OK"]) {
      const b = el("button", name === m.default ? "primary" : "", BUTTON_TEXT[name] || name);
      b.type = "button";
      b.addEventListener("click", () => answer(name));
      buttons.appendChild(b);
      if (name === m.default || !focus) focus = b;
    }
    box.appendChild(buttons);
    box.addEventListener("keydown", (ev) => {
      if (ev.key === "Escape") {
        ev.preventDefault();
        ev.stopPropagation();
        const list = m.buttons || [];
        const way = ["Cancel", "No", "OK"].find((n) => list.includes(n));
        if (way) answer(way);
      } else if (ev.key === "Tab") {
        // Keeps the focus inside the box.
        const all = Array.from(buttons.querySelectorAll("button"));
        const at = all.indexOf(document.activeElement);
        ev.preventDefault();
        all[(at + (ev.shiftKey ? all.length - 1 : 1)) % all.length].focus();
      }
    });
    layer.appendChild(box);
    layer.hidden = false;
    state.messages.set(m.thread, box);
    if (focus) focus.focus();
  }

  // ---- windows -------------------------------------------------------------

  function bringToFront(frame) {
    frame.style.zIndex = String(++state.zTop);
    for (const w of state.windows.values()) w.frame.classList.toggle("active", w.frame === frame);
  }

  function makeDraggable(frame, handle) {
    handle.addEventListener("pointerdown", (ev) => {
      if (ev.button !== 0 || ev.target.closest("button")) return;
      ev.preventDefault();
      bringToFront(frame);
      const startX = ev.clientX - frame.offsetLeft;
      const startY = ev.clientY - frame.offsetTop;
      handle.setPointerCapture(ev.pointerId);
      const move = (e) => {
        frame.style.left = Math.max(0, e.clientX - startX) + "px";
        frame.style.top = Math.max(0, e.clientY - startY) + "px";
      };
      const up = () => {
        handle.removeEventListener("pointermove", move);
        handle.removeEventListener("pointerup", up);
        handle.removeEventListener("pointercancel", up);
      };
      handle.addEventListener("pointermove", move);
      handle.addEventListener("pointerup", up);
      handle.addEventListener("pointercancel", up);
    });
  }

  // The application frame: a window with only menus and toolbars. It is
  // docked above the desktop area instead of floating in it.
  function isAppFrame(data) {
    const controls = data.controls || [];
    const byId = new Map(controls.map((c) => [c.id, c]));
    const docked = (c) => {
      for (let p = c; p; p = byId.get(p.parent)) if (p.kind === "menu" || p.kind === "toolbar") return true;
      return false;
    };
    return controls.length > 0 && controls.every(docked);
  }

  function newFrame(data) {
    if (isAppFrame(data)) {
      const frame = el("section", "win-frame");
      frame.dataset.window = data.id;
      const title = el("span", "win-frame-title");
      const body = el("div", "win-frame-body");
      frame.append(title, body);
      $("framebar").appendChild(frame);
      return { frame, body, title, data: null, docked: true };
    }
    const frame = el("section", "win");
    frame.dataset.window = data.id;
    const bar = el("header", "win-title");
    const title = el("span", "win-title-text");
    const close = el("button", "win-close", "✕");
    close.type = "button";
    close.title = "Cerrar";
    close.addEventListener("click", () => send({ type: "window_event", window: data.id, event: EVENT.closeWindow }));
    bar.append(title, close);
    const body = el("div", "win-body");
    frame.append(bar, body);
    const offset = 16 + (state.cascade++ % 10) * 26;
    frame.style.left = offset + "px";
    frame.style.top = offset + "px";
    frame.addEventListener("pointerdown", () => bringToFront(frame), true);
    makeDraggable(frame, bar);
    $("area").appendChild(frame);
    bringToFront(frame);
    return { frame, body, title, data: null };
  }

  function closeWindow(id) {
    const w = state.windows.get(id);
    if (!w) return;
    w.frame.remove();
    state.windows.delete(id);
    for (const k of Array.from(state.dirty.keys())) if (k.startsWith(id + ":")) state.dirty.delete(k);
    for (const k of Array.from(state.sent.keys())) if (k.startsWith(id + ":")) state.sent.delete(k);
    // The newest window left takes the front.
    let top = null;
    for (const other of state.windows.values())
      if (!other.docked && !other.frame.hidden && (!top || Number(other.frame.style.zIndex) > Number(top.frame.style.zIndex)))
        top = other;
    // The clerk is back in the field the closed window (a lookup) came from.
    if (top) {
      bringToFront(top.frame);
      if (!state.messages.size) focusWindow(top);
    }
  }

  // The first field of a window that takes input: shown, usable and not
  // read-only, in the window's order.
  const FIELD_SELECTOR = "input:not([disabled]):not([readonly]), select:not([disabled]), textarea:not([disabled]):not([readonly])";
  function canFocus(e) {
    return !!e && e.isConnected && !e.disabled && e.getClientRects().length > 0 && !e.closest("[hidden]");
  }
  function takesInput(e) {
    return !!e && e.isConnected && !e.disabled && !e.readOnly && e.getClientRects().length > 0 && !e.closest("[hidden]");
  }
  function firstField(body) {
    for (const e of body.querySelectorAll(FIELD_SELECTOR)) if (takesInput(e) && e.type !== "hidden") return e;
    return null;
  }
  // The field after `from` in its window that takes input, or null.
  function nextField(body, from) {
    const all = Array.from(body.querySelectorAll(FIELD_SELECTOR)).filter(takesInput);
    const at = all.indexOf(from);
    return at >= 0 && at + 1 < all.length ? all[at + 1] : null;
  }

  // Puts the focus in a window: where the clerk last was, else the field
  // the window names, else its first field that takes input.
  function focusWindow(w) {
    if (!w || w.docked) return;
    // By control, since a redraw replaces the elements.
    let target = w.lastFocus ? focusableOf(w.body, w.lastFocus) : null;
    if (!target && w.data && w.data.focus > 0) target = focusableOf(w.body, w.data.focus);
    if (target && (!canFocus(target) || (!takesInput(target) && !target.matches("button, [tabindex]")))) target = null;
    if (!target) target = firstField(w.body) || w.body.querySelector("button.btn:not([disabled]), .list[tabindex]");
    if (target) target.focus({ preventScroll: true });
  }

  function showWindow(data) {
    let w = state.windows.get(data.id);
    const first = !w;
    if (first) {
      w = newFrame(data);
      state.windows.set(data.id, w);
      if (!w.docked) {
        state.opened++;
        showEmptyNote("");
      }
    }
    const previous = w.data;
    // What the clerk was doing in the window survives the redraw.
    const active = document.activeElement;
    const focused = active && w.body.contains(active) ? active.closest("[data-control]") : null;
    const focusedId = focused ? Number(focused.dataset.control) : 0;
    const selection =
      active && typeof active.selectionStart === "number" && w.body.contains(active)
        ? [active.selectionStart, active.selectionEnd]
        : null;
    const scrolls = new Map();
    for (const s of w.body.querySelectorAll(".list-scroll")) scrolls.set(s.dataset.owner, s.scrollTop);

    w.data = data;
    w.title.textContent = data.title || "";
    w.frame.hidden = !!data.hidden;
    if (w.docked) {
      redraw(w, data, previous);
      return;
    }
    // The window's size is its client area's; the frame adds its border.
    w.frame.style.width = data.width > 0 ? Math.round(data.width * DU_X) + 2 + "px" : "";
    w.body.style.height = data.height > 0 ? Math.round(data.height * DU_Y) + "px" : "";
    redraw(w, data, previous);
    alignFields(w.body);
    for (const canvas of w.body.querySelectorAll(".canvas")) arrangeCanvas(canvas);
    placeCellEditors(w);
    // A window whose controls reach past its size grows to show them (up to
    // the desktop's size; beyond it the window scrolls).
    if (w.body.scrollHeight > w.body.clientHeight + 1) w.body.style.height = w.body.scrollHeight + "px";
    if (w.body.scrollWidth > w.body.clientWidth + 1) w.frame.style.width = w.body.scrollWidth + 2 + "px";
    // Never wider than the desktop (or its tile); taller windows scroll
    // inside (CSS).
    sizeToTile(w);
    if (first) fitInArea(w);

    for (const s of w.body.querySelectorAll(".list-scroll"))
      if (scrolls.has(s.dataset.owner)) s.scrollTop = scrolls.get(s.dataset.owner);
    // A long list whose selection moved (the keys, a find) shows it.
    const selectedBefore = new Map(((previous && previous.controls) || []).map((c) => [c.id, c.selected_row]));
    for (const c of data.controls || []) {
      if (c.kind !== "list" || !(c.row_count > (c.rows || []).length) || selectedBefore.get(c.id) === c.selected_row) continue;
      const tr = w.body.querySelector('[data-control="' + c.id + '"] tr.selected');
      if (tr) tr.scrollIntoView({ block: "nearest" });
    }

    // A window that opened hidden and shows now is opening too.
    const opening = first || !!(previous && previous.hidden && !data.hidden);
    const focusChanged = opening || !previous || previous.focus !== data.focus;
    let target = null;
    if (focusChanged && data.focus > 0) target = focusableOf(w.body, data.focus);
    // A field the window names that cannot take the focus (hidden,
    // disabled, a display) gives way to the first one that can.
    if (target && !canFocus(target)) target = null;
    if (!target && focusedId) target = focusableOf(w.body, focusedId);
    // The field the clerk was in went away (hidden, disabled): the first
    // field that takes input stands in.
    if (target && !canFocus(target)) target = firstField(w.body);
    if (target && opening && !takesInput(target) && !target.matches("button, .list[tabindex]")) target = null;
    if (!target && opening) target = firstField(w.body) || w.body.querySelector("button.btn:not([disabled]), .list[tabindex]");
    // A window that opens behind a message box gets its focus once answered.
    if (target && opening) w.lastFocus = controlOf(target);
    if (target && state.messages.size === 0 && (opening || activeWindow() === w)) {
      target.focus({ preventScroll: true });
      if (selection && !focusChanged && target.setSelectionRange && target.type !== "checkbox" && target.type !== "radio") {
        try {
          target.setSelectionRange(selection[0], selection[1]);
        } catch (e) {
          /* not a text input */
        }
      }
    }
  }

  // Replaces a window's controls. A field the redraw takes away while the
  // clerk types in it is not accepted for leaving: its text lives on in the
  // field drawn in its place.
  function redraw(w, data, previous) {
    const body = buildBody(data, previous);
    state.redrawing = true;
    try {
      w.body.replaceChildren(body);
    } finally {
      state.redrawing = false;
    }
  }

  // In a container of flowing controls that has prompts, the fields without
  // one move to the fields' column too, and the column starts after the
  // longest prompt of the container.
  const FIELD_KINDS = new Set(["entry", "spin", "string", "droplist", "combo", "check", "text", "progress"]);
  function alignFields(body) {
    const containers = new Set();
    for (const row of body.querySelectorAll(".field-row")) containers.add(row.parentElement);
    for (const box of containers) {
      for (const child of Array.from(box.children)) {
        if (!child.classList.contains("field-row") && FIELD_KINDS.has(child.dataset.kind)) {
          const row = el("div", "field-row");
          box.insertBefore(row, child);
          row.append(el("span", "field-gap"), child);
        }
      }
      let widest = 0;
      for (const row of box.children)
        if (row.classList.contains("field-row")) widest = Math.max(widest, row.firstElementChild.scrollWidth);
      box.style.setProperty("--prompt-width", Math.ceil(widest) + "px");
    }
  }

  function controlOf(e) {
    const holder = e && e.closest("[data-control]");
    return holder ? Number(holder.dataset.control) : 0;
  }

  function focusableOf(body, controlId) {
    const holder = body.querySelector('[data-control="' + controlId + '"]');
    if (!holder) return null;
    if (holder.matches("input, select, textarea, button, [tabindex]")) return holder;
    return holder.querySelector("input, select, textarea, button, [tabindex]");
  }

  // ---- laying out controls ---------------------------------------------------

  function positioned(c) {
    return c.x > 0 || c.y > 0 || c.w > 0 || c.h > 0;
  }

  function place(e, c) {
    e.classList.add("at");
    // The coordinates in dialog units, for arrangeCanvas.
    e.dataset.x = c.x;
    e.dataset.y = c.y;
    e.dataset.w = c.w;
    e.dataset.h = c.h;
    e.style.left = Math.round(c.x * DU_X) + "px";
    e.style.top = Math.round(c.y * DU_Y) + "px";
    if (c.w > 0) e.style.width = Math.round(c.w * DU_X) + "px";
    if (c.h > 0) e.style.height = Math.round(c.h * DU_Y) + "px";
    // Texts without a height of their own sit on the line of the field
    // beside them.
    else if (c.kind === "prompt" || c.kind === "string" || c.kind === "check" || c.kind === "radio")
      e.style.height = Math.round(LINE_DU * DU_Y) + "px";
  }

  // The cell editors of a list edited in place stand over their cell as the
  // list draws it (its columns grow to their cells, its headings may take
  // two lines): the entry fills the cell, its buttons sit at its right end.
  function placeCellEditors(w) {
    const byCell = new Map();
    for (const c of w.data.controls || []) {
      if (!c.cell || c.hidden) continue;
      const key = c.cell.list + "/" + c.cell.row + "/" + c.cell.column;
      if (!byCell.has(key)) byCell.set(key, []);
      byCell.get(key).push(c);
    }
    for (const editors of byCell.values()) {
      const { list, row, column } = editors[0].cell;
      const listData = (w.data.controls || []).find((x) => x.id === list);
      const rows = w.body.querySelectorAll('[data-control="' + list + '"] tbody tr:not(.spacer)');
      const tr = listData ? rows[row - (listData.first_row || 1)] : null;
      const td = tr && tr.children[column - 1];
      if (!td) continue;
      const cell = td.getBoundingClientRect();
      let right = cell.right;
      for (const c of editors.slice().reverse()) {
        const e = w.body.querySelector('[data-control="' + c.id + '"]');
        const parent = e && e.offsetParent;
        if (!parent) continue;
        const origin = parent.getBoundingClientRect();
        const left = (x) => x - origin.left + parent.scrollLeft - parent.clientLeft;
        const top = cell.top - origin.top + parent.scrollTop - parent.clientTop;
        e.classList.add("cell-editor");
        e.style.top = Math.round(top) + "px";
        e.style.height = Math.round(cell.height) + "px";
        if (c.kind === "button") {
          const width = Math.max(e.offsetWidth, 16);
          right -= width;
          e.style.left = Math.round(left(right)) + "px";
        } else {
          e.style.left = Math.round(left(cell.left)) + "px";
          e.style.width = Math.max(16, Math.round(right - cell.left)) + "px";
        }
      }
    }
  }

  // The kinds that sit on one line of a placed window.
  const LINE_KINDS = new Set(["prompt", "string", "entry", "spin", "check", "radio", "button", "droplist", "combo"]);

  // Tidies the placed controls of a canvas once they are drawn:
  // - a line whose controls are all hidden (and not merely on another tab)
  //   folds away, and what lies below moves up;
  // - on one line, a control that gives no column of its own, or that would
  //   cover the one before it, goes right after it;
  // - a placed sheet without a size frames the controls of its tabs.
  function arrangeCanvas(canvas) {
    const items = Array.from(canvas.children).filter((e) => e.classList.contains("at"));
    items.sort((a, b) => Number(a.dataset.control) - Number(b.dataset.control));
    const du = (e, k) => Number(e.dataset[k]) || 0;
    const isLine = (e) => LINE_KINDS.has(e.dataset.kind);

    // Folded lines: their row in dialog units and the height they give back.
    const lineYs = Array.from(new Set(items.map((e) => du(e, "y")))).sort((a, b) => a - b);
    const folds = [];
    lineYs.forEach((y, i) => {
      const on = items.filter((e) => du(e, "y") === y);
      if (on.some((e) => !isLine(e) || !e.hidden || e.dataset.offtab)) return;
      const next = lineYs[i + 1];
      if (next !== undefined) folds.push([y, next - y]);
    });
    const moved = (v) => {
      let out = v;
      for (const [y, gap] of folds) if (v > y) out -= Math.min(gap, v - y);
      return out;
    };
    let bottom = 0;
    let right = 0;
    for (const e of items) {
      const y = du(e, "y");
      const top = moved(y);
      e.style.top = Math.round(top * DU_Y) + "px";
      const h = du(e, "h");
      if (h > 0) e.style.height = Math.round((moved(y + h) - top) * DU_Y) + "px";
    }

    // Lines left to right. A control keeps its column unless an earlier
    // control of the line has the same one (then, like a control without a
    // column, it follows the control before it), and moves right of the
    // control before it rather than cover it.
    const margin = Math.round(Math.max(4, Math.min(...items.map((e) => du(e, "x") || 8), 8)) * DU_X);
    // Controls less than half a line apart share it.
    const lines = [];
    const onLines = items.filter((e) => isLine(e) && !e.hidden);
    onLines.sort((a, b) => a.offsetTop - b.offsetTop);
    // Controls of different containers (a tab, the window) never share one.
    for (const e of onLines) {
      const last = lines.findLast((l) => l.parent === e.dataset.parent);
      if (last && e.offsetTop - last.top < (LINE_DU * DU_Y) / 2) last.items.push(e);
      else lines.push({ top: e.offsetTop, parent: e.dataset.parent, items: [e] });
    }
    for (const { items: line } of lines) {
      line.sort((a, b) => Number(a.dataset.control) - Number(b.dataset.control));
      const taken = new Set();
      let column = 0;
      const keyed = line.map((e, i) => {
        const x = du(e, "x");
        const own = (x > 0 || du(e, "w") > 0) && !taken.has(x);
        if (own) {
          taken.add(x);
          column = x;
        }
        return { e, own, column, i };
      });
      keyed.sort((a, b) => a.column - b.column || a.i - b.i);
      let edge = -1;
      for (const { e, own } of keyed) {
        // A text that follows another takes the room of its text only.
        if (!own && (e.dataset.kind === "string" || e.dataset.kind === "prompt")) e.style.width = "";
        if (!own) e.style.left = (edge < 0 ? margin : edge + 6) + "px";
        else if (edge >= 0 && e.offsetLeft < edge + 2) e.style.left = edge + 6 + "px";
        edge = e.offsetLeft + e.offsetWidth;
      }
    }

    // Sheets without a size frame the controls of their tabs, and the
    // controls that the frame would cover move down below it.
    const shown = (e) => !e.hidden && !e.dataset.offtab;
    const box = (list) => {
      const b = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
      for (const e of list) {
        b.left = Math.min(b.left, e.offsetLeft);
        b.top = Math.min(b.top, e.offsetTop);
        b.right = Math.max(b.right, e.offsetLeft + e.offsetWidth);
        b.bottom = Math.max(b.bottom, e.offsetTop + e.offsetHeight);
      }
      return b;
    };
    const across = (e, b) => e.offsetLeft < b.right && e.offsetLeft + e.offsetWidth > b.left;
    const shiftFrom = (top, delta, keep) => {
      for (const e of items)
        if (!keep.has(e) && e.offsetTop >= top) e.style.top = e.offsetTop + delta + "px";
    };
    const sheets = items.filter((e) => e.dataset.kind === "sheet" && du(e, "w") === 0 && du(e, "h") === 0);
    for (const sheet of sheets) {
      const ids = new Set((sheet.dataset.members || "").split(",").filter(Boolean));
      const members = items.filter((e) => ids.has(e.dataset.control));
      const inside = members.filter(shown);
      if (!inside.length) continue;
      const framing = !!sheet.dataset.frame;
      const strip = sheet.querySelector(".tabstrip");
      const head = strip && !strip.hidden ? strip.offsetHeight : 0;
      // Other framing sheets follow their own controls.
      const others = items.filter((e) => e !== sheet && !ids.has(e.dataset.control) && !e.hidden && !e.dataset.frame);
      let b = box(inside);
      if (framing) {
        // Room above the first row for the frame and its heads.
        const left = b.left - 6;
        const top = b.top - head - 4;
        // Only what ends above the first row: a control beside the rows
        // (a photo) stays where it is.
        const over = others.filter((e) => {
          const end = e.offsetTop + e.offsetHeight;
          return end <= b.top + 4 && end > top && across(e, { left, right: b.right + 6 });
        });
        const need = over.length ? Math.max(...over.map((e) => e.offsetTop + e.offsetHeight)) + 4 - top : 0;
        if (need > 0) shiftFrom(b.top, need, new Set([sheet]));
        b = box(inside);
        sheet.style.left = left + "px";
        sheet.style.top = b.top - head - 4 + "px";
      }
      const left = sheet.offsetLeft;
      const top = sheet.offsetTop;
      const right = Math.max(b.right + 6, left + (strip ? strip.scrollWidth : 0));
      const bottom = b.bottom + 6;
      sheet.style.width = right - left + "px";
      sheet.style.height = bottom - top + "px";
      // What lies under the frame and starts inside it goes below it.
      const frame = { left, right };
      const under = others.filter((e) => e.offsetTop >= top && e.offsetTop < bottom && across(e, frame));
      if (under.length) {
        const first = Math.min(...under.map((e) => e.offsetTop));
        shiftFrom(first, bottom + 6 - first, new Set([sheet, ...members]));
      }
    }

    for (const e of items) {
      if (e.hidden) continue;
      bottom = Math.max(bottom, e.offsetTop + e.offsetHeight);
      right = Math.max(right, e.offsetLeft + e.offsetWidth);
    }
    canvas.style.width = Math.ceil(right + 8) + "px";
    canvas.style.height = Math.ceil(bottom + 8) + "px";
  }

  function buildBody(data, previous) {
    const controls = data.controls || [];
    const byId = new Map(controls.map((c) => [c.id, c]));
    const children = new Map();
    for (const c of controls) {
      if (!children.has(c.parent)) children.set(c.parent, []);
      children.get(c.parent).push(c);
    }
    const oldValues = new Map(((previous && previous.controls) || []).map((c) => [c.id, c.value]));
    const ctx = { data, byId, children, oldValues };
    // Whether a control lies on a tab that is not the selected one.
    ctx.offTab = (c) => {
      for (let p = byId.get(c.parent); p; p = byId.get(p.parent)) {
        const sheet = p.kind === "tab" ? byId.get(p.parent) : null;
        if (sheet && sheet.selected_tab && sheet.selected_tab !== p.id) return true;
      }
      return false;
    };
    ctx.descendants = (id) => {
      const out = [];
      for (const k of children.get(id) || []) out.push(k.id, ...ctx.descendants(k.id));
      return out;
    };

    const root = document.createDocumentFragment();
    const menubar = el("nav", "menubar");
    const toolbars = el("div", "toolbars");
    const sheetbar = el("div", "sheetbar"); // sheets whose tabs hold nothing: their heads only
    const canvas = el("div", "canvas"); // controls placed by their coordinates
    const flow = el("div", "flow"); // controls in order
    let maxX = 0;
    let maxY = 0;

    // Puts `c` (already built as `e`) into `container` or, when it has
    // coordinates, onto the window's canvas.
    ctx.put = (c, e, container) => {
      if (!e) return;
      if (c.kind === "sheet" && !positioned(c) && ctx.descendants(c.id).some((id) => positioned(byId.get(id)))) {
        // A sheet whose controls are placed frames them on the canvas.
        place(e, c);
        e.dataset.frame = "1";
        canvas.appendChild(e);
      } else if (positioned(c) && c.kind !== "menu" && c.kind !== "item" && c.kind !== "tab") {
        place(e, c);
        canvas.appendChild(e);
        maxX = Math.max(maxX, (c.x + c.w) * DU_X);
        maxY = Math.max(maxY, (c.y + Math.max(c.h, 10)) * DU_Y);
      } else if (c.kind === "prompt") {
        // A prompt in the flow heads a row; the field after it shares the
        // row, so that prompts and fields line up in two columns.
        const row = container.appendChild(el("div", "field-row"));
        row.appendChild(e);
      } else if (
        c.kind !== "button" &&
        container.lastElementChild &&
        container.lastElementChild.classList.contains("field-row") &&
        container.lastElementChild.childElementCount === 1
      ) {
        container.lastElementChild.appendChild(e);
      } else if (c.kind === "button") {
        // Buttons that follow each other in the flow share one row.
        let row = container.lastElementChild;
        if (!row || !row.classList.contains("button-row")) row = container.appendChild(el("div", "button-row"));
        row.appendChild(e);
      } else {
        container.appendChild(e);
      }
    };
    ctx.buildChildren = (parentId, container) => {
      for (const c of children.get(parentId) || []) ctx.put(c, build(ctx, c), container);
    };

    for (const c of children.get(0) || []) {
      if (c.kind === "menu") {
        const m = build(ctx, c);
        if (m) menubar.appendChild(m);
      } else if (c.kind === "toolbar") {
        const t = build(ctx, c);
        if (t) toolbars.appendChild(t);
      } else if (c.kind === "sheet" && !positioned(c) && ctx.descendants(c.id).every((id) => byId.get(id).kind === "tab")) {
        // The window's controls are placed on their own: the sheet only
        // heads them.
        const t = build(ctx, c);
        if (t) sheetbar.appendChild(t);
      } else {
        ctx.put(c, build(ctx, c), flow);
      }
    }
    if (menubar.childElementCount) root.appendChild(menubar);
    if (toolbars.childElementCount) root.appendChild(toolbars);
    if (sheetbar.childElementCount) root.appendChild(sheetbar);
    if (canvas.childElementCount) {
      canvas.style.width = Math.ceil(maxX + 8) + "px";
      canvas.style.height = Math.ceil(maxY + 8) + "px";
      root.appendChild(canvas);
    }
    if (flow.childElementCount) root.appendChild(flow);
    return root;
  }

  function build(ctx, c) {
    const make = BUILDERS[c.kind];
    if (!make) return null;
    const e = make(ctx, c);
    if (!e) return null;
    e.dataset.control = c.id;
    e.dataset.label = c.label;
    e.dataset.kind = c.kind;
    if (c.text) e.dataset.caption = caption(c.text).trim();
    if (c.tip) e.title = c.tip;
    if (c.hidden) e.hidden = true;
    if (c.required) e.classList.add("required");
    e.dataset.parent = c.parent;
    if (ctx.offTab(c)) e.dataset.offtab = "1";
    if (c.kind === "sheet") e.dataset.members = ctx.descendants(c.id).join(",");
    return e;
  }

  // A text control the clerk types into: Enter and Tab accept it, and so
  // does leaving it changed.
  function wireField(ctx, c, input, multiline) {
    const win = ctx.data.id;
    const key = keyOf(win, c.id);
    const old = ctx.oldValues.get(c.id);
    if (state.dirty.has(key) && (old === undefined || old === c.value)) input.value = state.dirty.get(key);
    else {
      input.value = c.value || "";
      state.dirty.delete(key);
    }
    input.disabled = !!c.disabled;
    input.readOnly = !!c.readonly;
    const accept = () => {
      state.sent.set(key, input.value);
      state.dirty.delete(key);
      send({ type: "accept", window: win, control: c.id, text: input.value });
    };
    input.addEventListener("input", () => state.dirty.set(key, input.value));
    input.addEventListener("keydown", (ev) => {
      if (ev.altKey || ev.ctrlKey || ev.metaKey) return;
      if ((ev.key === "Enter" && !multiline) || ev.key === "Tab") {
        if (!input.readOnly) accept();
        if (ev.key === "Enter") {
          // Enter accepts the field and moves on to the next one that takes
          // input, as Tab would but past the buttons.
          ev.preventDefault();
          const frame = input.closest(".win-body");
          const next = frame && nextField(frame, input);
          if (next) next.focus();
        }
      }
    });
    // Leaving a field accepts it when its text is new: neither the text
    // last sent nor what the window holds.
    input.addEventListener("change", () => {
      if (state.redrawing || !input.isConnected) return;
      if (!input.readOnly && state.sent.get(key) !== input.value && input.value !== (c.value || "")) accept();
    });
    return input;
  }

  function pictureWidth(picture) {
    const m = /^@[sp]?(\d+)/i.exec(picture || "");
    return m && /^@s/i.test(picture) ? Number(m[1]) : 0;
  }

  function numeric(picture) {
    return /^@n/i.test(picture || "") || /^@d/i.test(picture || "") || /^@t/i.test(picture || "");
  }

  function labelled(c, input) {
    // A control with its own text (a check box, a radio) shows it beside.
    const l = el("label", "inline");
    l.append(input, el("span", "", caption(c.text)));
    return l;
  }

  function iconGlyph(icon) {
    if (!icon) return "";
    const name = String(icon).replace(/^~/, "").replace(/\.(ico|png|gif|bmp|jpg)$/i, "").replace(/^icon:/i, "").toLowerCase();
    return ICON_GLYPH[name] || "";
  }

  const BUILDERS = {
    prompt(ctx, c) {
      return el("label", "prompt", caption(c.text));
    },
    string(ctx, c) {
      return el("span", "string", c.value || caption(c.text));
    },
    entry(ctx, c) {
      const input = el("input", "entry");
      input.type = "text";
      input.spellcheck = false;
      const width = pictureWidth(c.picture);
      if (width) input.maxLength = width;
      if (numeric(c.picture)) input.classList.add("num");
      if (/^@p/i.test(c.picture || "") && /\*/.test(c.picture)) input.type = "password";
      input.setAttribute("aria-label", c.label);
      return wireField(ctx, c, input, false);
    },
    spin(ctx, c) {
      const box = el("span", "spin");
      const input = wireField(ctx, c, el("input", "entry num"), false);
      input.type = "text";
      const step = (delta) => {
        const n = Number(String(input.value).replace(/,/g, "").trim());
        if (Number.isNaN(n) || c.disabled || c.readonly) return;
        input.value = String(n + delta);
        state.sent.set(keyOf(ctx.data.id, c.id), input.value);
        send({ type: "accept", window: ctx.data.id, control: c.id, text: input.value });
      };
      input.addEventListener("keydown", (ev) => {
        if (ev.key === "ArrowUp") (ev.preventDefault(), step(1));
        else if (ev.key === "ArrowDown") (ev.preventDefault(), step(-1));
      });
      const arrows = el("span", "spin-arrows");
      for (const [glyph, delta] of [["▲", 1], ["▼", -1]]) {
        const b = el("button", "", glyph);
        b.type = "button";
        b.tabIndex = -1;
        b.disabled = !!c.disabled;
        b.addEventListener("click", () => step(delta));
        arrows.appendChild(b);
      }
      box.append(input, arrows);
      return box;
    },
    text(ctx, c) {
      return wireField(ctx, c, el("textarea", "textbox"), true);
    },
    check(ctx, c) {
      const input = el("input");
      input.type = "checkbox";
      const on = c.true_value !== undefined ? c.true_value : "1";
      const off = c.false_value !== undefined ? c.false_value : "0";
      input.checked = c.true_value !== undefined ? c.value === on : c.value !== "" && c.value !== "0";
      input.disabled = !!c.disabled || !!c.readonly;
      input.addEventListener("change", () =>
        send({ type: "accept", window: ctx.data.id, control: c.id, text: input.checked ? on : off }));
      return labelled(c, input);
    },
    option(ctx, c) {
      const box = el("fieldset", "option");
      if (c.text) box.appendChild(el("legend", "", caption(c.text)));
      box.disabled = !!c.disabled;
      ctx.buildChildren(c.id, box);
      return box;
    },
    radio(ctx, c) {
      const input = el("input");
      input.type = "radio";
      input.name = "r" + ctx.data.id + "-" + c.parent;
      const option = ctx.byId.get(c.parent);
      const own = c.true_value !== undefined ? c.true_value : caption(c.text);
      input.checked = !!option && option.value === own;
      input.disabled = !!c.disabled || !!c.readonly;
      input.addEventListener("change", () => {
        if (input.checked) send({ type: "accept", window: ctx.data.id, control: c.id, text: own });
      });
      return labelled(c, input);
    },
    list: buildList,
    droplist: buildDrop,
    combo: buildDrop,
    button(ctx, c) {
      const b = el("button", "btn");
      b.type = "button";
      const glyph = iconGlyph(c.icon);
      if (glyph) b.appendChild(el("span", "btn-icon", glyph));
      const text = caption(c.text);
      if (text) b.appendChild(el("span", "btn-text", text));
      if (!text && !glyph) b.appendChild(el("span", "", c.tip || c.label.replace(/^\?/, "")));
      if (!text) b.classList.add("btn-iconic");
      if (/^\?(ok|aceptar)/i.test(c.label)) b.classList.add("primary");
      b.disabled = !!c.disabled;
      b.addEventListener("click", () => send({ type: "accept", window: ctx.data.id, control: c.id, text: null }));
      return b;
    },
    sheet(ctx, c) {
      const sheet = el("div", "sheet");
      const strip = el("div", "tabstrip");
      strip.setAttribute("role", "tablist");
      const pages = el("div", "tabpages");
      for (const t of ctx.children.get(c.id) || []) {
        if (t.kind !== "tab") {
          ctx.put(t, build(ctx, t), pages);
          continue;
        }
        const head = el("button", "tabhead" + (t.id === c.selected_tab ? " selected" : ""), caption(t.text));
        head.type = "button";
        head.setAttribute("role", "tab");
        head.dataset.control = t.id;
        head.dataset.label = t.label;
        head.dataset.caption = caption(t.text).trim();
        head.hidden = !!t.hidden;
        head.disabled = !!t.disabled;
        head.addEventListener("click", () => {
          if (t.id !== c.selected_tab) send({ type: "tab", window: ctx.data.id, sheet: c.id, tab: t.id });
        });
        strip.appendChild(head);
        const page = el("div", "tabpage");
        page.hidden = t.id !== c.selected_tab;
        ctx.buildChildren(t.id, page);
        pages.appendChild(page);
      }
      // A sheet of one untitled tab is drawn as a plain panel.
      const heads = Array.from(strip.children);
      if (heads.length === 1 && !heads[0].textContent.trim()) strip.hidden = true;
      sheet.append(strip, pages);
      return sheet;
    },
    tab(ctx, c) {
      // A tab outside a sheet: shown as a plain group.
      const page = el("div", "tabpage");
      ctx.buildChildren(c.id, page);
      return page;
    },
    group(ctx, c) {
      const box = el("fieldset", "group");
      if (c.text) box.appendChild(el("legend", "", caption(c.text)));
      ctx.buildChildren(c.id, box);
      return box;
    },
    image(ctx, c) {
      const box = el("div", "image");
      box.title = c.tip || "";
      // A photo the server vouched for (inside its photo folder); any other
      // path of the database is never asked for.
      if (c.url) {
        const img = el("img", "photo");
        img.src = c.url;
        img.alt = c.tip || "";
        box.classList.add("has-photo");
        // A report page keeps its drawn size; the box scrolls over it.
        if (c.page) box.classList.add("page-view");
        box.appendChild(img);
      } else {
        box.textContent = iconGlyph(c.icon) || "";
      }
      return box;
    },
    progress(ctx, c) {
      const p = el("progress", "progress");
      const low = Number(c.progress_low) || 0;
      const high = Number(c.progress_high);
      p.max = Math.max(1, (Number.isFinite(high) ? high : 100) - low);
      p.value = Math.min(p.max, Math.max(0, (Number(c.progress) || 0) - low));
      return p;
    },
    menu(ctx, c) {
      const menu = el("div", "menu");
      const head = el("button", "menu-head", caption(c.text));
      head.type = "button";
      head.disabled = !!c.disabled;
      const drop = el("div", "menu-drop");
      for (const child of ctx.children.get(c.id) || []) {
        const e = build(ctx, child);
        if (e) drop.appendChild(e);
      }
      // Opening a menu leaves the focus (and the text chosen) in the field.
      head.addEventListener("pointerdown", (ev) => ev.preventDefault());
      head.addEventListener("click", (ev) => {
        ev.stopPropagation();
        const open = !menu.classList.contains("open");
        // The window list follows the menu's own items, as the clerk's
        // windows stand when it opens.
        if (c.action === ACTION.windowList && open) {
          for (const old of drop.querySelectorAll(".window-list")) old.remove();
          const items = windowListItems();
          if (items.length) {
            drop.appendChild(el("hr", "menu-separator window-list"));
            for (const item of items) drop.appendChild(item).classList.add("window-list");
          }
        }
        closeMenus();
        if (open) menu.classList.add("open");
        let up = menu.parentElement;
        while (up && up.classList.contains("menu-drop")) {
          up.parentElement.classList.add("open");
          up = up.parentElement.parentElement;
        }
      });
      menu.append(head, drop);
      return menu;
    },
    item(ctx, c) {
      if (!c.text && !c.label) return el("hr", "menu-separator");
      const item = el("button", "menu-item", caption(c.text));
      item.type = "button";
      item.disabled = !!c.disabled;
      // Keeps the focus in the field that Cut, Copy and Paste act on.
      item.addEventListener("pointerdown", (ev) => ev.preventDefault());
      item.addEventListener("click", () => {
        closeMenus();
        if (c.action === ACTION.tile || c.action === ACTION.cascade || c.action === ACTION.arrange) arrangeWindows(c.action);
        else if (c.action === ACTION.cut || c.action === ACTION.copy || c.action === ACTION.paste) clipboardAction(c.action);
        else send({ type: "accept", window: ctx.data.id, control: c.id, text: null });
      });
      return item;
    },
    toolbar(ctx, c) {
      const bar = el("div", "toolbar");
      ctx.buildChildren(c.id, bar);
      return bar;
    },
  };

  function closeMenus() {
    for (const m of document.querySelectorAll(".menu.open")) m.classList.remove("open");
  }
  document.addEventListener("click", closeMenus);

  // A drop list or combo: its choices, or the rows of its queue.
  function buildDrop(ctx, c) {
    const win = ctx.data.id;
    const fromRows = (!c.choices || c.choices.length === 0) && Array.isArray(c.rows);
    const options = fromRows ? c.rows.map((r) => r.map((s) => String(s).trim()).join("  ")) : c.choices || [];
    if (c.kind === "combo") {
      const input = el("input", "entry combo");
      input.type = "text";
      const list = el("datalist");
      list.id = "dl" + win + "-" + c.id;
      for (const o of options) list.appendChild(el("option", "", o)).value = o;
      input.setAttribute("list", list.id);
      const box = el("span", "combo-box");
      box.append(wireField(ctx, c, input, false), list);
      return box;
    }
    const select = el("select", "droplist");
    select.disabled = !!c.disabled || !!c.readonly;
    let chosen = -1;
    options.forEach((o, i) => {
      select.appendChild(el("option", "", o)).value = String(i);
      if (fromRows ? c.selected_row === i + 1 : String(o).trim() === String(c.value || "").trim()) chosen = i;
    });
    if (chosen < 0 && !fromRows) {
      // A value that is not among the choices still shows.
      const extra = el("option", "", c.value || "");
      extra.value = "-1";
      select.insertBefore(extra, select.firstChild);
      select.value = "-1";
    } else if (chosen >= 0) {
      select.value = String(chosen);
    }
    select.addEventListener("change", () => {
      const i = Number(select.value);
      if (i < 0) return;
      if (fromRows) send({ type: "select", window: win, control: c.id, row: i + 1, double: true });
      else send({ type: "accept", window: win, control: c.id, text: options[i] });
    });
    return select;
  }

  // A list over a page of rows: the server scrolls, so the keys and the
  // wheel beyond the page's edges are sent as scroll events.
  function buildList(ctx, c) {
    const win = ctx.data.id;
    const rows = c.rows || [];
    // A long list comes a page at a time: its rows start at first_row, of
    // row_count in all.
    const first = Number(c.first_row) || 1;
    const count = c.row_count !== undefined ? Number(c.row_count) : rows.length;
    const paged = count > rows.length;
    const columns = c.columns && c.columns.length ? c.columns : null;
    const box = el("div", "list" + (c.disabled ? " disabled" : ""));
    box.tabIndex = c.disabled ? -1 : 0;
    box.setAttribute("role", c.tree ? "tree" : "grid");
    const scroll = el("div", "list-scroll");
    scroll.dataset.owner = String(c.id);
    const table = el("table");
    const field = (event, keycode) => send({ type: "field", window: win, control: c.id, event, keycode: keycode || 0 });
    const select = (row, double) => {
      if (c.disabled) return;
      if (row < 1 || row > count) return;
      const m = { type: "select", window: win, control: c.id, row };
      if (double) m.double = true;
      send(m);
    };

    // A list whose columns have no headings shows none.
    // Columns with a width get at least that width and grow to show their
    // cells whole; the list scrolls sideways when they do not fit.
    const sized = !!columns && columns.some((col) => col.width > 0);
    if (sized) {
      table.classList.add("sized");
      const colgroup = el("colgroup");
      for (const col of columns) {
        const e = colgroup.appendChild(el("col"));
        if (col.width > 0) e.style.width = Math.round(col.width * DU_X) + "px";
      }
      table.appendChild(colgroup);
    }
    if (columns && columns.some((col) => col.heading || col.group)) {
      const head = el("thead");
      const grouped = columns.some((col) => col.group);
      const heading = (col, i) => {
        const th = el("th", "align-" + (col.align || "left"), col.heading || "");
        th.title = col.heading || "";
        th.addEventListener("click", () => !c.disabled && field(EVENT.headerPressed, i + 1));
        return th;
      };
      const tr = el("tr");
      if (grouped) {
        // A group heads its columns; a column outside any group takes both
        // heading rows.
        const top = el("tr", "group-row");
        let i = 0;
        while (i < columns.length) {
          if (!columns[i].group) {
            const th = heading(columns[i], i);
            th.rowSpan = 2;
            top.appendChild(th);
            i += 1;
            continue;
          }
          let span = 1;
          while (i + span < columns.length && columns[i + span].group === columns[i].group) span++;
          const th = el("th", "", columns[i].group);
          th.colSpan = span;
          top.appendChild(th);
          for (let k = i; k < i + span; ++k) tr.appendChild(heading(columns[k], k));
          i += span;
        }
        head.appendChild(top);
      } else {
        columns.forEach((col, i) => tr.appendChild(heading(col, i)));
      }
      head.appendChild(tr);
      table.appendChild(head);
    }
    const tbody = el("tbody");
    let asked = 0; // the row last asked for, until the server's answer redraws the list
    const levels = c.tree ? c.levels || [] : [];
    // A tree row with a negative level is contracted: the rows below it that
    // are deeper are in the queue but not shown.
    const shown = [];
    let hideBelow = 0;
    rows.forEach((cells, r) => {
      const depth = Math.abs(Number(levels[r]) || 1);
      if (hideBelow && depth > hideBelow) return;
      hideBelow = c.tree && Number(levels[r]) < 0 ? depth : 0;
      shown.push(first + r);
    });
    rows.forEach((cells, r) => {
      const row = first + r;
      if (!shown.includes(row)) return;
      const tr = el("tr", c.selected_row === row ? "selected" : "");
      cells.forEach((text, i) => {
        const col = columns ? columns[i] : null;
        const align = col ? col.align || "left" : "left";
        const td = el("td", "align-" + align);
        // A number's picture pads it with blanks on the left, which a left
        // column does not show.
        const shown = String(text).trim();
        if (c.tree && i === 0) {
          const level = Number(levels[r]) || 1;
          const depth = Math.abs(level);
          const next = Math.abs(Number(levels[r + 1]) || 0);
          td.style.paddingLeft = 4 + (depth - 1) * 16 + "px";
          const toggle = el("span", "tree-toggle");
          if (level < 0) {
            toggle.textContent = "+";
            toggle.title = "Expandir";
            toggle.addEventListener("click", (ev) => (ev.stopPropagation(), field(EVENT.expanded, row)));
          } else if (next > depth) {
            toggle.textContent = "−";
            toggle.title = "Contraer";
            toggle.addEventListener("click", (ev) => (ev.stopPropagation(), field(EVENT.contracted, row)));
          } else {
            toggle.classList.add("leaf");
          }
          td.append(toggle, document.createTextNode(shown));
        } else {
          td.textContent = shown;
        }
        tr.appendChild(td);
      });
      tr.addEventListener("click", () => {
        box.focus({ preventScroll: true });
        // The second click of a double click finds its row already asked for.
        if (c.selected_row !== row && asked !== row) {
          asked = row;
          select(row, false);
        }
      });
      tr.addEventListener("dblclick", () => select(row, true));
      tbody.appendChild(tr);
    });
    if (paged) {
      // The rows above and below the page keep their room, so that the
      // scroll bar stands for the whole list.
      const spacer = (n) => {
        const tr = el("tr", "spacer");
        tr.style.height = n * ROW_PX + "px";
        return tr;
      };
      if (first > 1) tbody.insertBefore(spacer(first - 1), tbody.firstChild);
      const after = count - (first + rows.length - 1);
      if (after > 0) tbody.appendChild(spacer(after));
      table.classList.add("paged");
      scroll.dataset.paged = "1";
    }
    table.appendChild(tbody);
    scroll.appendChild(table);

    // Scroll buttons: the rows beyond the page are the server's.
    const bar = el("div", "list-bar");
    for (const [glyph, event, tip] of [
      ["⤒", EVENT.scrollTop, "Principio"],
      ["⇞", EVENT.pageUp, "Página anterior"],
      ["▲", EVENT.scrollUp, "Anterior"],
      ["▼", EVENT.scrollDown, "Siguiente"],
      ["⇟", EVENT.pageDown, "Página siguiente"],
      ["⤓", EVENT.scrollBottom, "Final"],
    ]) {
      const b = el("button", "", glyph);
      b.type = "button";
      b.tabIndex = -1;
      b.title = tip;
      b.disabled = !!c.disabled;
      b.addEventListener("click", () => field(event));
      bar.appendChild(b);
    }
    box.append(scroll, bar);

    let wheelAt = 0;
    scroll.addEventListener(
      "wheel",
      (ev) => {
        if (c.disabled) return;
        const atTop = scroll.scrollTop <= 0;
        const atBottom = scroll.scrollTop + scroll.clientHeight >= scroll.scrollHeight - 1;
        if ((ev.deltaY < 0 && atTop) || (ev.deltaY > 0 && atBottom)) {
          ev.preventDefault();
          const now = Date.now();
          if (now - wheelAt < 120) return;
          wheelAt = now;
          field(ev.deltaY < 0 ? EVENT.scrollUp : EVENT.scrollDown);
        }
      },
      { passive: false },
    );
    if (paged) {
      // Scrolled past the page: the server sends the page of the rows in view.
      const key = keyOf(win, c.id);
      scroll.addEventListener("scroll", () => {
        const head = table.tHead ? table.tHead.offsetHeight : 0;
        const top = Math.max(1, Math.floor(Math.max(0, scroll.scrollTop - head) / ROW_PX) + 1);
        const inView = Math.ceil(scroll.clientHeight / ROW_PX);
        if (top >= first && top + inView - 1 <= first + rows.length - 1) return;
        const want = Math.max(1, top - Math.floor((rows.length - inView) / 2));
        const asked = state.pages.get(key);
        state.pages.set(key, { want, at: Date.now(), timer: asked && asked.timer });
        if (asked && asked.timer) return;
        const go = () => {
          const now = state.pages.get(key);
          if (!now) return;
          now.timer = 0;
          send({ type: "rows", window: win, control: c.id, first: now.want });
        };
        // At most one ask each tenth of a second while the clerk scrolls.
        state.pages.get(key).timer = setTimeout(go, 100);
      });
    }
    box.addEventListener("keydown", (ev) => {
      if (c.disabled || ev.altKey) return;
      const sel = c.selected_row || 0;
      const at = shown.indexOf(sel);
      let handled = true;
      if (ev.key === "ArrowDown")
        at >= 0 && at + 1 < shown.length ? select(shown[at + 1]) : paged && sel >= 1 && sel < count ? select(sel + 1) : at < 0 && shown.length ? select(shown[0]) : field(EVENT.scrollDown);
      else if (ev.key === "ArrowUp") at > 0 ? select(shown[at - 1]) : paged && sel > 1 ? select(sel - 1) : field(EVENT.scrollUp);
      else if (ev.key === "PageDown") field(EVENT.pageDown);
      else if (ev.key === "PageUp") field(EVENT.pageUp);
      else if (ev.key === "Home" && ev.ctrlKey) field(EVENT.scrollTop);
      else if (ev.key === "End" && ev.ctrlKey) field(EVENT.scrollBottom);
      else if (ev.key === "Enter") send({ type: "accept", window: win, control: c.id, text: null });
      else if (c.tree && (ev.key === "ArrowRight" || ev.key === "+") && sel && Number(levels[sel - 1]) < 0)
        field(EVENT.expanded, sel);
      else if (c.tree && (ev.key === "ArrowLeft" || ev.key === "-") && sel) field(EVENT.contracted, sel);
      else if (ev.key.length === 1 && !ev.ctrlKey && !ev.metaKey && ev.key !== " ") field(EVENT.locate, ev.key.charCodeAt(0));
      else handled = false;
      if (handled) ev.preventDefault();
    });
    return box;
  }

  // ---- focus ---------------------------------------------------------------

  // Remembers where the clerk is in each window, and selects the text of a
  // field the keyboard (or the window) brings the clerk to, so that typing
  // replaces it: a locator's code is typed anew, never appended to.
  function onFocusIn(ev) {
    const t = ev.target;
    for (const w of state.windows.values()) {
      if (w.docked || !w.body.contains(t)) continue;
      // A button (a lookup's "...") is not where the clerk goes back to:
      // the field before it is.
      if (t.matches("input, select, textarea, .list")) w.lastFocus = controlOf(t);
      if (t.matches("input, textarea")) state.lastField = t;
    }
    const text = t.tagName === "INPUT" && (t.type === "text" || t.type === "password");
    if (text && !state.pointerFocus && !t.readOnly) t.select();
    state.pointerFocus = false;
  }

  // Escape cancels the front window as its Cancel button (or else closing
  // it) would.
  function cancelWindow(w) {
    const cancel = (w.data.controls || []).find(
      (c) => c.kind === "button" && !c.hidden && !c.disabled && (/^\?cancel/i.test(c.label) || caption(c.text).trim() === "Cancelar"),
    );
    if (cancel) send({ type: "accept", window: w.data.id, control: cancel.id, text: null });
    else send({ type: "window_event", window: w.data.id, event: EVENT.closeWindow });
  }

  // ---- keys ----------------------------------------------------------------

  // The key code of a key press as the windows number it, or 0 for keys
  // that belong to typing.
  function keycodeOf(ev) {
    let base = 0;
    if (/^F([1-9]|1[0-2])$/.test(ev.key)) base = KEY.f1 + Number(ev.key.slice(1)) - 1;
    else if (ev.key === "Insert") base = KEY.insert;
    else if (ev.key === "Delete") base = KEY.del;
    else if (ev.key === "Escape") base = KEY.esc;
    else if ((ev.ctrlKey || ev.altKey) && /^Key[A-Z]$/.test(ev.code)) base = ev.code.charCodeAt(3);
    else if ((ev.ctrlKey || ev.altKey) && /^Digit[0-9]$/.test(ev.code)) base = ev.code.charCodeAt(5);
    if (!base) return 0;
    return base + (ev.shiftKey ? KEY.shift : 0) + (ev.ctrlKey ? KEY.ctrl : 0) + (ev.altKey ? KEY.alt : 0);
  }

  function activeWindow() {
    let top = null;
    for (const w of state.windows.values())
      if (!w.docked && !w.frame.hidden && (!top || Number(w.frame.style.zIndex) > Number(top.frame.style.zIndex))) top = w;
    return top;
  }

  // Tab and Shift+Tab go round the controls of the window the clerk is in,
  // as in a dialog, never into another window.
  function keepTabInWindow(ev) {
    const at = document.activeElement;
    const body = at && at.closest(".win-body");
    if (!body) return;
    const all = Array.from(body.querySelectorAll("input, select, textarea, button, .list[tabindex]")).filter(
      (e) => e.tabIndex >= 0 && canFocus(e) && !e.closest("fieldset:disabled"),
    );
    if (!all.length) return;
    const i = all.indexOf(at);
    if (ev.shiftKey && i === 0) {
      ev.preventDefault();
      all[all.length - 1].focus();
    } else if (!ev.shiftKey && i === all.length - 1) {
      ev.preventDefault();
      all[0].focus();
    }
  }

  // In a cell editor of a list edited in place, Tab, Shift+Tab, Enter and
  // the up and down arrows are the row editor's keys: the typed text is
  // accepted and the key goes to the window, which moves the editor or
  // completes the row. Answers whether the key was sent.
  function cellEditorKey(ev, w) {
    const base = EDIT_KEY[ev.key];
    if (base === undefined || ev.ctrlKey || ev.altKey || ev.metaKey) return false;
    if (ev.shiftKey && ev.key !== "Tab") return false;
    const holder = document.activeElement && w.body.contains(document.activeElement)
      ? document.activeElement.closest("[data-control]")
      : null;
    const id = holder ? Number(holder.dataset.control) : 0;
    const c = id ? (w.data.controls || []).find((x) => x.id === id) : null;
    if (!c || !CELL_EDITOR.test(c.label || "")) return false;
    const code = base + (ev.shiftKey ? KEY.shift : 0);
    if (!(w.data.alerts || []).includes(code)) return false;
    ev.preventDefault();
    ev.stopPropagation();
    const control = acceptTyped(w);
    send({ type: "key", window: w.data.id, control, keycode: code });
    return true;
  }

  function onKeyDown(ev) {
    if (state.messages.size || $("desktop").hidden) return;
    const front = activeWindow();
    if (front && cellEditorKey(ev, front)) return;
    if (ev.key === "Tab" && !ev.ctrlKey && !ev.altKey) keepTabInWindow(ev);
    const code = keycodeOf(ev);
    if (!code) return;
    const w = activeWindow();
    if (!w) return;
    const isFunction = /^F([1-9]|1[0-2])$/.test(ev.key);
    const alerted = (w.data.alerts || []).includes(code);
    if (!alerted && code === KEY.esc) {
      ev.preventDefault();
      if (document.querySelector(".menu.open")) closeMenus();
      else cancelWindow(w);
      return;
    }
    if (!alerted && ev.altKey && !ev.ctrlKey && /^Key[A-Z]$/.test(ev.code)) {
      // Alt and the letter a button's caption marks press it.
      const letter = ev.code.slice(3).toLowerCase();
      const button = (w.data.controls || []).find(
        (c) => c.kind === "button" && !c.hidden && !c.disabled && /&([^&])/.test(c.text || "") && /&([^&])/.exec(c.text)[1].toLowerCase() === letter,
      );
      if (button) {
        ev.preventDefault();
        acceptTyped(w);
        send({ type: "accept", window: w.data.id, control: button.id, text: null });
        return;
      }
    }
    if (!alerted) {
      // The browser's own use of a function key (help, search) is kept
      // away from the clerk's windows; F5 (reload) and F12 stay.
      if (isFunction && ev.key !== "F5" && ev.key !== "F12") ev.preventDefault();
      return;
    }
    ev.preventDefault();
    ev.stopPropagation();
    const control = acceptTyped(w);
    send({ type: "key", window: w.data.id, control, keycode: code });
  }

  // A field of `w` whose text was typed is accepted first, so that a key or
  // a button sees it. Answers the control the clerk is in, or 0.
  function acceptTyped(w) {
    const holder = document.activeElement && w.body.contains(document.activeElement)
      ? document.activeElement.closest("[data-control]")
      : null;
    const control = holder ? Number(holder.dataset.control) : 0;
    if (holder && control) {
      const key = keyOf(w.data.id, control);
      if (state.dirty.has(key)) {
        const text = state.dirty.get(key);
        state.sent.set(key, text);
        state.dirty.delete(key);
        send({ type: "accept", window: w.data.id, control, text });
      }
    }
    return control;
  }

  document.addEventListener("DOMContentLoaded", start);
})();
