// A breath on the page without sound: ending early, running to the end, and the check-in after it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { session, waitForStep } from './harness.mjs';

const s = session();

// The one-minute length first and chosen, on a timeline of `seconds`, with no sound at all.
const silent = (mode, seconds) => {
  const c = s.config({ mode });
  c.lengths = c.lengths.map((l, i) => ({
    ...l,
    selected: i === 0,
    timeline: `${s.fixture.base}/timeline?seconds=${seconds}`,
  }));
  return c;
};
const openCount = (page) => page.$$eval('#opens .open', (b) => b.length);

const earlyCases = [
  { mode: 'gentle', footnote: 'endedEarly' },
  { mode: 'firm', footnote: 'endsAt' },
  { mode: 'ultraHard', footnote: 'endsAt' },
];
for (const c of earlyCases) {
  test(`Escape 12.96 s into a one-minute ${c.mode} breath ends it early`, async () => {
    const p = await s.open(silent(c.mode, 60));
    await p.page.keyboard.press('Enter');
    await waitForStep(p.page, 'breath');
    await p.page.clock.runFor(12_960);
    await p.page.keyboard.press('Escape');
    await waitForStep(p.page, 'checkin');
    const posts = await p.waitForPosts((l) => l.length >= 2, 'the end');
    assert.deepEqual(posts, [
      { event: 'begin', minutes: '1' },
      { event: 'finished', completed: 'false', seconds: '13.0', minutes: '1' },
    ]);
    assert.equal(await p.page.textContent('#footnote'), s.config().copy[c.footnote]);
    assert.equal(await openCount(p.page), 0);
    assert.equal(await p.page.textContent('#question'), 'How do you feel?');
    await p.page.clock.runFor(100);
    assert.equal(await p.page.evaluate(() => document.activeElement.id), 'question');
  });
}

const completeCases = [
  { mode: 'gentle', opens: 3, footnote: '' },
  { mode: 'firm', opens: 0, footnote: 'endsAt' },
];
for (const c of completeCases) {
  test(`a completed ${c.mode} breath`, async () => {
    const p = await s.open(silent(c.mode, 2));
    await p.page.keyboard.press('Enter');
    await waitForStep(p.page, 'breath');
    await p.page.clock.runFor(2100);
    await waitForStep(p.page, 'checkin');
    const posts = await p.waitForPosts((l) => l.length >= 2, 'the end');
    assert.deepEqual(posts[1], { event: 'finished', completed: 'true', seconds: '2.0', minutes: '1' });
    assert.equal(await openCount(p.page), c.opens);
    assert.equal(await p.page.textContent('#footnote'), c.footnote && s.config().copy[c.footnote]);
  });
}

test('choosing an unlock length in gentle mode opens and leaves the focus alone', async () => {
  const p = await s.open(silent('gentle', 2));
  await p.page.keyboard.press('Enter');
  await waitForStep(p.page, 'breath');
  await p.page.clock.runFor(2100);
  await waitForStep(p.page, 'checkin');
  assert.deepEqual(await p.page.$$eval('#opens .open', (b) => b.map((e) => [e.textContent, e.className])), [
    ['5 min', 'open'],
    ['10 min', 'open last'],
    ['15 min', 'open'],
  ]);
  assert.equal(await p.page.textContent('#opens .label'), s.config().copy.openFor);
  await p.page.clock.runFor(100);
  await p.page.focus('#opens .open:nth-of-type(3)');
  await p.page.keyboard.press('Enter'); // the 15-minute button's own activation
  await waitForStep(p.page, 'done');
  await p.page.clock.runFor(100);
  assert.equal(await p.page.textContent('#nice'), s.config().copy.opening);
  assert.equal(await p.page.evaluate(() => document.activeElement.textContent), '15 min', 'the focus stays');
  const posts = await p.waitForPosts((l) => l.length >= 3, 'the open');
  assert.deepEqual(posts.slice(2), [{ event: 'open', minutes: '15' }]);
});

test('choosing a mood twice deselects it and posts once', async () => {
  const p = await s.open(silent('gentle', 2));
  await p.page.keyboard.press('Enter');
  await waitForStep(p.page, 'breath');
  await p.page.clock.runFor(2100);
  await waitForStep(p.page, 'checkin');
  const pressed = () => p.page.$$eval('#moods .chip', (c) => c.map((e) => e.getAttribute('aria-pressed')));
  await p.page.click('#moods .chip >> text=Calmer');
  assert.deepEqual(await pressed(), ['true', 'false', 'false']);
  await p.page.click('#moods .chip >> text=Calmer');
  assert.deepEqual(await pressed(), ['false', 'false', 'false']);
  await p.page.click('#moods .chip >> text=Restless');
  assert.deepEqual(await pressed(), ['false', 'false', 'true']);
  // Return on a chip is the chip's own press; Escape stays off from the check-in.
  await p.page.keyboard.press('Escape');
  await waitForStep(p.page, 'done');
  const posts = await p.waitForPosts((l) => l.length >= 5, 'the moods and the stay-off');
  assert.deepEqual(posts.slice(2), [
    { event: 'mood', mood: 'calmer' },
    { event: 'mood', mood: 'restless' },
    { event: 'stayOff', checkIn: 'true' },
  ]);
});
