// Begin while the loads run, staying off meanwhile, texts from outside, and a bare configuration.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { session, waitForStep } from './harness.mjs';

const s = session();

// Every length's timeline held by the fixture until it is released.
const held = () => {
  const c = s.config();
  c.lengths = c.lengths.map((l) => ({ ...l, timeline: `${s.fixture.base}/timeline?seconds=2&hold=1` }));
  return c;
};

test('Begin twice while loading begins once', async () => {
  const p = await s.open(held());
  await p.page.keyboard.press('Enter');
  await p.page.click('#begin');
  await p.page.keyboard.press('Enter');
  assert.equal(await p.page.evaluate(() => document.querySelector('#picker.off')), null, 'still loading');
  await s.fixture.release();
  await waitForStep(p.page, 'breath');
  await p.page.clock.runFor(2100);
  await waitForStep(p.page, 'checkin');
  const posts = await p.waitForPosts((l) => l.some((e) => e.event === 'finished'), 'the end');
  assert.deepEqual(posts.map((e) => e.event), ['begin', 'finished']);
});

test('staying off while loading ends the page: the breath never starts', async () => {
  const p = await s.open(held());
  await p.page.keyboard.press('Enter');
  await p.waitForPosts((l) => l.length >= 1, 'the begin');
  await p.page.keyboard.press('Escape');
  await waitForStep(p.page, 'done');
  await p.waitForPosts((l) => l.length >= 2, 'the stay-off');
  // The page has the timeline once its fetch is over; then it has had every chance to start.
  const loaded = p.page.waitForEvent('requestfinished', (r) => r.url().includes('/timeline'));
  await s.fixture.release();
  await loaded;
  await p.page.waitForTimeout(500);
  await p.page.clock.runFor(5000);
  assert.equal(await p.page.evaluate(() => [...document.querySelectorAll('section.step:not(.off)')].map((e) => e.id).join()), 'done');
  assert.deepEqual(await p.posts(), [{ event: 'begin', minutes: '3' }, { event: 'stayOff', checkIn: 'false' }]);
});

const textCases = [
  { name: 'markup in the context shows as text', context: '<img src=x onerror=alert(1)>' },
  { name: 'a placeholder name in the context shows as written', context: 'example.com is blocked by __DAWN__ and __CONFIG__.' },
  { name: 'a closing script tag in the context shows as text', context: '</script><script>alert(1)</script><!--<script>' },
];
for (const c of textCases) {
  test(c.name, async () => {
    const config = s.config();
    config.copy.context = c.context;
    config.lengths[0].title = c.context;
    const p = await s.open(config);
    p.page.on('dialog', (d) => assert.fail(`a dialog opened: ${d.message()}`));
    assert.equal(await p.page.textContent('#ctx'), c.context);
    assert.equal(await p.page.textContent('#tiles .tile .big'), c.context);
    assert.equal(await p.page.$$eval('img', (i) => i.length), 0);
    assert.equal(await p.page.$$eval('script', (e) => e.length), 2, 'the data and the one script');
    assert.match(await p.page.$eval('style', (e) => e.textContent), /--bg: rgba\(23, 21, 42, 1.00\)/, 'the palette');
  });
}

test('"{}" still shows a working picker', async () => {
  const p = await s.open('{}');
  assert.deepEqual(await p.page.$$eval('#tiles .tile .big', (t) => t.map((e) => e.textContent)), ['1 min', '3 min', '5 min']);
  assert.equal(await p.page.textContent('#begin span'), 'Begin');
  await p.page.keyboard.press('2');
  await p.page.keyboard.press('Enter');
  await waitForStep(p.page, 'breath');
  await p.page.keyboard.press('Escape');
  await waitForStep(p.page, 'checkin');
  await p.page.keyboard.press('Enter');
  await waitForStep(p.page, 'done');
});
