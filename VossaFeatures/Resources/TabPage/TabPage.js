'use strict';
// The pause page: choose a length, breathe, check in, and a closing line. The configuration is data
// (the JSON element "config"); every text from it is set as plain text, never as markup. The page
// loads nothing but its own server's addresses and posts its events there without waiting.
(() => {
  const byId = (id) => document.getElementById(id);

  // ---- Configuration: every field has a default, so a missing or wrong field never stops the page.
  const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
  const textOr = (v, d) => (typeof v === 'string' ? v : d);
  const addressOr = (v) => (typeof v === 'string' && v !== '' ? v : null);
  const flagOr = (v, d) => (typeof v === 'boolean' ? v : d);
  const minutesOr = (v, d) => (Number.isInteger(v) && v > 0 && v <= 1440 ? v : d);
  const listOf = (v) => (Array.isArray(v) ? v : []);

  let raw;
  try {
    raw = JSON.parse(byId('config').textContent);
  } catch (e) {
    raw = {};
  }
  if (!isObject(raw)) raw = {};

  const MODES = ['gentle', 'firm', 'ultraHard'];
  const mode = MODES.includes(raw.mode) ? raw.mode : 'firm';
  const COPY = {
    pageTitle: 'Breathe first \u00b7 Vossa',
    title: mode === 'gentle' ? 'Breathe first' : 'Not right now',
    context: '',
    begin: 'Begin',
    stayOff: 'Stay off',
    question: 'How do you feel?',
    cueIn: 'In',
    cueHold: 'Hold',
    cueOut: 'Out',
    status: '',
    silentStatus: '',
    openFor: '',
    endsAt: '',
    endedEarly: '',
    nice: 'Nice.',
    opening: '',
  };
  const LENGTHS = [[1, 'Reset'], [3, 'Settle'], [5, 'Deep']];
  const MOODS = [['calmer', 'Calmer'], ['same', 'Same'], ['restless', 'Restless']];
  const OPENS = [5, 10, 15];

  const copyIn = isObject(raw.copy) ? raw.copy : {};
  const copy = {};
  for (const key of Object.keys(COPY)) copy[key] = textOr(copyIn[key], COPY[key]);

  const C = {
    mode,
    captions: flagOr(raw.captions, false),
    events: addressOr(raw.events),
    ambience: addressOr(raw.ambience),
    lengths: LENGTHS.map(([m, name], i) => {
      const l = isObject(listOf(raw.lengths)[i]) ? listOf(raw.lengths)[i] : {};
      const minutes = minutesOr(l.minutes, m);
      return {
        minutes,
        title: textOr(l.title, minutes + ' min'),
        name: textOr(l.name, name),
        spoken: textOr(l.spoken, minutes + ' min, ' + name),
        timeline: addressOr(l.timeline),
        voice: addressOr(l.voice),
        tones: addressOr(l.tones),
        selected: l.selected === true,
      };
    }),
    moods: MOODS.map(([id, title], i) => {
      const m = isObject(listOf(raw.moods)[i]) ? listOf(raw.moods)[i] : {};
      return { id: textOr(m.id, id), title: textOr(m.title, title) };
    }),
    opens: OPENS.map((minutes, i) => {
      const o = isObject(listOf(raw.opens)[i]) ? listOf(raw.opens)[i] : {};
      const m = minutesOr(o.minutes, minutes);
      return { minutes: m, title: textOr(o.title, m + ' min'), last: o.last === true };
    }),
    copy,
  };

  // ---- Page state.
  let step = 'picker';
  let choice = Math.max(0, C.lengths.findIndex((l) => l.selected));
  let offset = 0;
  let at = 0;
  let paused = 0;
  let script = null;
  let starting = false;
  let finished = false;
  let completed = false;
  let mood = null;
  let raf = 0;
  let lastCue = '';
  let lastCaption = '';
  let captions = C.captions;
  let length = null; // the length that was begun

  // ---- Audio state.
  const BED = 0.794;
  const FADE = 3;
  const LEAD = 0.05;
  const Context = window.AudioContext || window.webkitAudioContext;
  let ctx = null;
  if (Context && C.lengths.some((l) => l.tones)) {
    try {
      ctx = new Context();
    } catch (e) {
      ctx = null;
    }
  }
  const buffers = new Map();
  let sound = null;
  let gen = 0;

  // ---- Orb poses: scale, brightness, pool scale, pool opacity.
  const LOW = [0.94, 0.82, 0.8, 0.55];
  const HIGH = [1.04, 1.08, 1.1, 1];
  const RESET1 = [1.01, 1.02, 1, 0.85];
  const HALF = LOW.map((v, i) => v + (HIGH[i] - v) / 2);
  const CIRCUMFERENCE = 2 * Math.PI * 106;

  const STEPS = ['picker', 'breath', 'checkin', 'done'];
  const reducedMotion = () => window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  const clamp01 = (v) => Math.min(1, Math.max(0, v));

  // ---- Elements.
  const make = (tag, className, text) => {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  };
  const hint = (text, className) => {
    const e = make('span', className, text);
    e.setAttribute('aria-hidden', 'true');
    return e;
  };
  const size = (id, px) => {
    const e = byId(id);
    e.style.width = px + 'px';
    e.style.height = px + 'px';
  };

  function show(name, focusTarget) {
    for (const id of STEPS) byId(id).classList.toggle('off', id !== name);
    step = name;
    if (focusTarget) requestAnimationFrame(() => focusTarget.focus());
  }

  // ---- Posting: fire and forget.
  function post(fields) {
    if (!C.events) return;
    const query = new URLSearchParams(fields).toString();
    try {
      fetch(C.events + '&' + query, { method: 'POST', cache: 'no-store', keepalive: true }).catch(() => {});
    } catch (e) {
      // A post that cannot even be sent is ignored like one that failed.
    }
  }

  // ---- Loading.
  function loadSound(address) {
    if (!address || !ctx) return Promise.resolve(null);
    let pending = buffers.get(address);
    if (!pending) {
      pending = fetch(address, { cache: 'no-store' })
        .then((r) => {
          if (!r.ok) throw new Error('status ' + r.status);
          return r.arrayBuffer();
        })
        .then((bytes) => ctx.decodeAudioData(bytes))
        .catch(() => null);
      buffers.set(address, pending);
    }
    return pending;
  }

  const finite = (v) => typeof v === 'number' && Number.isFinite(v);

  // A timeline as the frames need it, or null when it is not one.
  function scriptFrom(value) {
    if (!isObject(value) || !finite(value.duration) || value.duration <= 0) return null;
    const markers = listOf(value.markers)
      .filter((m) => isObject(m) && finite(m.t))
      .map((m) => ({
        t: m.t,
        phase: textOr(m.phase, 'settle'),
        section: textOr(m.section, ''),
        natural: m.natural === true,
        spoken: m.spoken === true,
      }))
      .sort((a, b) => a.t - b.t);
    if (markers.length === 0) return null;
    const caps = listOf(value.captions).filter(
      (c) => isObject(c) && finite(c.t) && finite(c.until) && typeof c.text === 'string');
    return { duration: value.duration, markers, captions: caps };
  }

  function loadTimeline(address) {
    if (!address) return Promise.resolve(null);
    return fetch(address, { cache: 'no-store' })
      .then((r) => {
        if (!r.ok) throw new Error('status ' + r.status);
        return r.json();
      })
      .then(scriptFrom)
      .catch(() => null);
  }

  function fallbackScript(minutes) {
    return {
      duration: minutes * 60,
      markers: [{ t: 0, phase: 'settle', section: '', natural: false, spoken: false }],
      captions: [],
    };
  }

  // Whether the audio context runs, asking it to resume and waiting at most 500 ms.
  function audible() {
    if (!ctx) return Promise.resolve(false);
    if (ctx.state === 'running') return Promise.resolve(true);
    return new Promise((resolve) => {
      let settled = false;
      const settle = () => {
        if (settled) return;
        settled = true;
        resolve(ctx.state === 'running');
      };
      ctx.resume().then(settle, settle);
      setTimeout(settle, 500);
    });
  }

  // ---- The picker.
  const tiles = [];
  function drawTiles() {
    tiles.forEach((tile, i) => {
      tile.setAttribute('aria-checked', String(i === choice));
      tile.tabIndex = i === choice ? 0 : -1;
    });
  }
  function choose(i, focus) {
    if (step !== 'picker') return;
    choice = i;
    drawTiles();
    if (focus) tiles[i].focus();
  }

  // ---- Beginning.
  function begin() {
    if (step !== 'picker' || starting) return;
    starting = true;
    length = C.lengths[choice];
    // Browsers let sound start only while a click or key press is handled.
    if (ctx && ctx.state !== 'running') ctx.resume().catch(() => {});
    post({ event: 'begin', minutes: length.minutes });
    Promise.all([
      loadTimeline(length.timeline),
      loadSound(length.voice),
      loadSound(length.tones),
      loadSound(C.ambience),
    ]).then(async ([timeline, voice, tones, bed]) => {
      // Staying off while the loads ran settles the page: the breath never starts after it.
      if (step !== 'picker' || finished) return;
      script = timeline || fallbackScript(length.minutes);
      let playing = Boolean(length.tones && tones && (voice || !length.voice));
      if (playing) playing = await audible();
      if (step !== 'picker' || finished) return;
      if (playing) {
        sound = { voice: length.voice ? voice : null, tones, sources: [], bed: null, loop: null };
        if (bed) {
          sound.bed = ctx.createGain();
          sound.bed.gain.value = 0;
          sound.bed.connect(ctx.destination);
          sound.loop = ctx.createBufferSource();
          sound.loop.buffer = bed;
          sound.loop.loop = true;
          sound.loop.connect(sound.bed);
          sound.loop.start();
        }
      } else if (length.tones) {
        captions = true;
      }
      size('player', 214);
      size('orb-player', 180);
      byId('status').textContent = length.tones && !sound ? C.copy.silentStatus : C.copy.status;
      show('breath');
      run();
    });
  }

  // ---- Running and the clock.
  const now = () => (sound ? ctx.currentTime : performance.now() / 1000);
  const elapsed = () => (paused ? offset : offset + Math.max(0, now() - at));

  function run() {
    paused = 0;
    if (sound) play();
    else at = now();
    requestFrame();
  }

  function requestFrame() {
    if (!raf) raf = requestAnimationFrame(frame);
  }
  function cancelFrame() {
    if (raf) cancelAnimationFrame(raf);
    raf = 0;
  }

  function play() {
    gen += 1;
    const mine = gen;
    at = ctx.currentTime + LEAD;
    sound.sources = [];
    const lead = sound.voice || sound.tones;
    for (const buffer of [sound.voice, sound.tones]) {
      if (!buffer || offset >= buffer.duration) continue;
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(ctx.destination);
      if (buffer === lead) {
        // Ends the breath even in a background tab, where no frames are drawn.
        source.onended = () => {
          if (mine === gen && !paused) end(true);
        };
      }
      source.start(at, offset);
      sound.sources.push(source);
    }
    fade(BED);
  }

  function hush() {
    gen += 1;
    for (const source of sound.sources) {
      try {
        source.stop();
      } catch (e) {
        // Already stopped.
      }
    }
    sound.sources = [];
    fade(0);
  }

  function fade(level) {
    if (!sound.bed) return;
    const gain = sound.bed.gain;
    const t = ctx.currentTime;
    gain.cancelScheduledValues(t);
    gain.setValueAtTime(gain.value, t);
    gain.linearRampToValueAtTime(level, t + FADE);
  }

  // ---- Frames.
  // The eased progress of cubic-bezier(0.37, 0, 0.63, 1).
  function ease(p) {
    const x1 = 0.37, y1 = 0, x2 = 0.63, y2 = 1;
    const curve = (a, b, u) => 3 * (1 - u) * (1 - u) * u * a + 3 * (1 - u) * u * u * b + u * u * u;
    const slope = (a, b, u) => 3 * (1 - u) * (1 - u) * a + 6 * (1 - u) * u * (b - a) + 3 * u * u * (1 - b);
    let u = p;
    for (let i = 0; i < 8; i += 1) {
      const error = curve(x1, x2, u) - p;
      if (Math.abs(error) < 1e-6) break;
      const d = slope(x1, x2, u);
      if (Math.abs(d) < 1e-6) break;
      u -= error / d;
    }
    return curve(y1, y2, clamp01(u));
  }

  const mix = (from, to, e) => from.map((v, i) => v + (to[i] - v) * e);

  function markerIndex(t) {
    const markers = script.markers;
    let lo = 0;
    let hi = markers.length - 1;
    let found = 0;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (markers[mid].t <= t) {
        found = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return found;
  }

  function draw(t) {
    const duration = script.duration;
    const i = markerIndex(t);
    const marker = script.markers[i];
    const next = script.markers[i + 1];
    const previous = script.markers[i - 1];
    const start = marker.t;
    const span = Math.max((next ? next.t : duration) - start, 0.0001);
    const p = clamp01((t - start) / span);
    const e = ease(p);

    let pose = LOW;
    if (marker.natural) {
      if (marker.phase === 'inhale') pose = mix(LOW, HALF, e);
      else if (marker.phase === 'exhale') pose = mix(HALF, LOW, e);
    } else if (marker.phase === 'inhale') {
      pose = mix(LOW, next && next.phase === 'topUp' ? RESET1 : HIGH, e);
    } else if (marker.phase === 'topUp') {
      pose = mix(RESET1, HIGH, e);
    } else if (marker.phase === 'holdIn') {
      pose = [HIGH[0], 1.08 - 0.04 * p, HIGH[2], HIGH[3]];
    } else if (marker.phase === 'exhale') {
      const from = previous && previous.phase === 'holdIn' ? [HIGH[0], 1.04, HIGH[2], HIGH[3]] : HIGH;
      pose = mix(from, LOW, e);
    } else if (marker.phase === 'holdOut') {
      pose = [LOW[0], 0.82 - 0.02 * p, LOW[2], LOW[3]];
    }

    const orb = byId('orb-player');
    orb.style.transform = reducedMotion() ? 'none' : 'scale(' + pose[0] + ')';
    orb.style.filter = 'brightness(' + pose[1] + ')';

    const ring = byId('progress');
    ring.style.strokeDasharray = String(CIRCUMFERENCE);
    ring.style.strokeDashoffset = String(CIRCUMFERENCE * (1 - t / duration));

    let word = '';
    if (!marker.natural) {
      if (marker.phase === 'inhale' || marker.phase === 'topUp') word = C.copy.cueIn;
      else if (marker.phase === 'holdIn' || marker.phase === 'holdOut') word = C.copy.cueHold;
      else if (marker.phase === 'exhale') word = C.copy.cueOut;
    }
    const level = marker.spoken ? 1 : marker.section === 'meditate' ? 0.65 : 0.7;
    const into = t - start;
    const fadeLevel = clamp01(Math.min(into / 0.5, (span - into) / 0.4));
    const cue = byId('cue');
    if (word !== lastCue) {
      cue.textContent = word;
      lastCue = word;
    }
    cue.style.opacity = String(paused ? 0.6 : level * fadeLevel);

    if (captions) {
      let caption = '';
      for (const c of script.captions) if (c.t <= t && t < c.until) caption = c.text;
      if (caption !== lastCaption) {
        byId('caption').textContent = caption;
        lastCaption = caption;
      }
    }
  }

  function frame() {
    raf = 0;
    if (step !== 'breath' || finished) return;
    const t = Math.min(elapsed(), script.duration);
    draw(t);
    if (t >= script.duration) end(true);
    else if (!paused) requestFrame();
  }

  // ---- Pausing and ending.
  function togglePause() {
    if (step !== 'breath' || finished) return;
    if (paused) {
      run();
      return;
    }
    offset = elapsed();
    paused = 1;
    if (sound) hush();
    cancelFrame();
    draw(Math.min(offset, script.duration));
  }

  function end(done) {
    if (step !== 'breath' || finished) return;
    const seconds = done ? script.duration : Math.min(elapsed(), script.duration);
    finished = true;
    completed = done;
    cancelFrame();
    if (sound) {
      hush();
      const loop = sound.loop;
      if (loop) {
        setTimeout(() => {
          try {
            loop.stop();
          } catch (e) {
            // Already stopped.
          }
        }, FADE * 1000);
      }
    }
    post({ event: 'finished', completed: String(done), seconds: seconds.toFixed(1), minutes: length.minutes });
    checkIn();
  }

  // ---- Check-in.
  function checkIn() {
    byId('question').textContent = C.copy.question;
    const moods = byId('moods');
    moods.replaceChildren();
    const chips = C.moods.map((m) => {
      const chip = make('button', 'chip', m.title);
      chip.type = 'button';
      chip.setAttribute('aria-pressed', 'false');
      chip.addEventListener('click', () => {
        if (step !== 'checkin') return;
        const selecting = mood !== m.id;
        mood = selecting ? m.id : null;
        chips.forEach((c, i) => c.setAttribute('aria-pressed', String(mood !== null && C.moods[i].id === mood)));
        if (selecting) post({ event: 'mood', mood: m.id });
      });
      return chip;
    });
    moods.append(...chips);

    const stay2 = byId('stay2');
    stay2.replaceChildren(make('span', '', C.copy.stayOff), hint('\u21a9', 'hint'));

    const opens = byId('opens');
    const footnote = byId('footnote');
    opens.replaceChildren();
    footnote.textContent = '';
    if (C.mode === 'gentle' && completed) {
      opens.append(make('span', 'label', C.copy.openFor));
      for (const o of C.opens) {
        const button = make('button', o.last ? 'open last' : 'open', o.title);
        button.type = 'button';
        button.addEventListener('click', () => {
          if (step !== 'checkin') return;
          post({ event: 'open', minutes: o.minutes });
          byId('nice').textContent = C.copy.opening;
          show('done');
        });
        opens.append(button);
      }
    } else if (C.mode !== 'gentle') {
      footnote.textContent = C.copy.endsAt;
    } else {
      footnote.textContent = C.copy.endedEarly;
    }
    show('checkin', byId('question'));
  }

  // ---- Staying off.
  function stayOff(fromCheckIn) {
    if (step !== 'picker' && step !== 'checkin') return;
    post({ event: 'stayOff', checkIn: String(fromCheckIn) });
    byId('nice').textContent = C.copy.nice;
    const orb = byId('orb-done');
    const still = reducedMotion();
    const keyframes = still
      ? [{ filter: 'brightness(1)' }, { filter: 'brightness(1.2)' }, { filter: 'brightness(1)' }]
      : [
        { transform: 'scale(1)', filter: 'brightness(1)' },
        { transform: 'scale(1.06)', filter: 'brightness(1.2)' },
        { transform: 'scale(1)', filter: 'brightness(1)' },
      ];
    if (orb.animate) orb.animate(keyframes, { duration: 1600, easing: 'cubic-bezier(0.37, 0, 0.63, 1)' });
    show('done', byId('nice'));
  }

  // ---- Keys.
  function onKey(event) {
    if (event.metaKey || event.ctrlKey || event.altKey) return;
    const key = event.key;
    let handled = true;
    if (step === 'picker') {
      if (key === '1' || key === '2' || key === '3') choose(Number(key) - 1, false);
      else if (key === 'ArrowLeft') choose((choice + 2) % 3, true);
      else if (key === 'ArrowRight') choose((choice + 1) % 3, true);
      else if (key === 'Enter') {
        if (document.activeElement === byId('stay')) handled = false;
        else begin();
      } else if (key === 'Escape') stayOff(false);
      else handled = false;
    } else if (step === 'breath') {
      if (key === ' ' || key === 'Spacebar') togglePause();
      else if (key === 'Escape') end(false);
      else handled = false;
    } else if (step === 'checkin') {
      if (key === 'Enter') {
        if (document.activeElement instanceof HTMLButtonElement) handled = false;
        else stayOff(true);
      } else if (key === 'Escape') stayOff(true);
      else handled = false;
    } else {
      handled = false;
    }
    if (handled) event.preventDefault();
  }

  // ---- Loading the page.
  if (ctx) {
    const first = C.lengths[choice];
    loadSound(first.voice);
    loadSound(first.tones);
    loadSound(C.ambience);
  }
  byId('title').textContent = C.copy.title;
  byId('ctx').textContent = C.copy.context;
  byId('begin').replaceChildren(make('span', '', C.copy.begin), hint('\u21a9', 'hint'));
  byId('stay').replaceChildren(make('span', '', C.copy.stayOff), hint('esc', 'key'));
  size('orb-picker', 100);
  size('orb-checkin', 80);
  size('orb-done', 88);
  const tileRow = byId('tiles');
  C.lengths.forEach((l, i) => {
    const tile = make('button', 'tile');
    tile.type = 'button';
    tile.setAttribute('role', 'radio');
    tile.setAttribute('aria-label', l.spoken);
    tile.append(make('span', 'big', l.title), make('span', 'small', l.name), hint(String(i + 1), 'key'));
    tile.addEventListener('click', () => choose(i, false));
    tiles.push(tile);
    tileRow.append(tile);
  });
  drawTiles();
  byId('begin').addEventListener('click', begin);
  byId('stay').addEventListener('click', () => stayOff(false));
  byId('stay2').addEventListener('click', () => stayOff(true));
  document.addEventListener('keydown', onKey);
  show('picker', byId('title'));
  document.title = C.copy.pageTitle;
  // The first frame that shows the picker, for measuring how soon a blocked tab shows something.
  requestAnimationFrame(() => performance.mark('picker'));
})();
