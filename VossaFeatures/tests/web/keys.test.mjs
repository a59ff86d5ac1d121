// The pause page's keys.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { session, waitForStep } from './harness.mjs';

const s = session();

// No length selected: the page starts on the first tile.
const unselected = () => {
  const c = s.config();
  c.lengths = c.lengths.map((l) => ({ ...l, selected: false }));
  return c;
};
const checked = (page) =>
  page.$$eval('#tiles .tile', (tiles) => tiles.map((t) => t.getAttribute('aria-checked')).indexOf('true'));
const focusedTile = (page) =>
  page.evaluate(() => [...document.querySelectorAll('#tiles .tile')].indexOf(document.activeElement));

const pickerCases = [
  { name: '"2" chooses the second tile', keys: ['2'], checked: 1 },
  { name: 'Left on the first tile chooses the third', keys: ['ArrowLeft'], checked: 2, focused: 2 },
  { name: 'Right on the third tile chooses the first', keys: ['3', 'ArrowRight'], checked: 0, focused: 0 },
  { name: 'Right moves on from the first', keys: ['ArrowRight'], checked: 1, focused: 1 },
  { name: 'Ctrl+1 changes nothing', keys: ['2', 'Control+1'], checked: 1 },
  { name: 'Alt+1 changes nothing', keys: ['2', 'Alt+1'], checked: 1 },
];

for (const c of pickerCases) {
  test(`picker: ${c.name}`, async () => {
    const p = await s.open(unselected());
    assert.equal(await checked(p.page), 0, 'no selected length: the first tile is chosen');
    for (const key of c.keys) await p.page.keyboard.press(key);
    assert.equal(await checked(p.page), c.checked);
    if (c.focused !== undefined) assert.equal(await focusedTile(p.page), c.focused);
    assert.equal(await p.page.$$eval('#tiles .tile[tabindex="0"]', (t) => t.length), 1, 'one tab stop');
    assert.equal(await p.page.$eval('#tiles .tile[tabindex="0"]', (t) => t.getAttribute('aria-checked')), 'true');
    assert.equal(await p.page.title(), 'Breathe first \u00b7 Vossa');
  });
}

test('Return with "stay" focused stays off from the picker', async () => {
  const p = await s.open(unselected());
  await p.page.focus('#stay');
  await p.page.keyboard.press('Enter');
  await waitForStep(p.page, 'done');
  assert.deepEqual(await p.waitForPosts((l) => l.length >= 1, 'a stay-off'), [{ event: 'stayOff', checkIn: 'false' }]);
  assert.equal(await p.page.textContent('#nice'), s.config().copy.nice);
});

const beginCases = [
  { name: 'on the title after "3"', keys: ['3'], focus: null, minutes: '5' },
  { name: 'on the Begin button', keys: [], focus: '#begin', minutes: '1' },
  { name: 'on a tile', keys: ['2'], focus: '#tiles .tile:nth-child(2)', minutes: '3' },
];
for (const c of beginCases) {
  test(`Return ${c.name} begins`, async () => {
    const p = await s.open(unselected());
    for (const key of c.keys) await p.page.keyboard.press(key);
    if (c.focus) await p.page.focus(c.focus);
    await p.page.keyboard.press('Enter');
    await waitForStep(p.page, 'breath');
    assert.deepEqual(await p.waitForPosts((l) => l.length >= 1, 'a begin'), [{ event: 'begin', minutes: c.minutes }]);
  });
}

test('Space during the breath pauses and resumes', async () => {
  const p = await s.open(unselected());
  await p.page.keyboard.press('Enter');
  await waitForStep(p.page, 'breath');
  await p.page.clock.runFor(400);
  await p.page.keyboard.press(' ');
  assert.equal(await p.page.$eval('#cue', (e) => e.style.opacity), '0.6');
  const ring = () => p.page.$eval('#progress', (e) => e.style.strokeDashoffset);
  const pausedAt = await ring();
  await p.page.clock.runFor(1000);
  assert.equal(await ring(), pausedAt, 'the ring holds while paused');
  assert.equal(await p.page.$eval('#cue', (e) => e.style.opacity), '0.6');
  await p.page.keyboard.press(' ');
  await p.page.clock.runFor(100);
  assert.notEqual(await p.page.$eval('#cue', (e) => e.style.opacity), '0.6');
  assert.notEqual(await ring(), pausedAt);
  // The two-second breath ends two seconds of playing time after it began, pause not counted.
  await p.page.clock.runFor(1400);
  assert.equal(await p.page.evaluate(() => document.querySelector('#breath.off')), null, 'still breathing at 1.9 s');
  await p.page.clock.runFor(200);
  await waitForStep(p.page, 'checkin');
  const posts = await p.waitForPosts((l) => l.length >= 2, 'the end');
  assert.deepEqual(posts[1], { event: 'finished', completed: 'true', seconds: '2.0', minutes: '1' });
});
