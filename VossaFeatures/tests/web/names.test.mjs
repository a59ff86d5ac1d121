// Names from outside (a Block's name, an application's name) in pages the renderer made: each
// comes back to the page as the same text, the page runs its one script, and no policy is
// violated (the harness checks every page for that).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { session, waitForStep } from './harness.mjs';

const s = session();
const host = 'news.example.com';

const cases = [
  { name: 'a Block named x<!--<script>y', kind: 'site', target: host, source: 'x<!--<script>y',
    context: `${host} is blocked until 20:25 by x<!--<script>y.` },
  { name: 'a Block named </script>', kind: 'site', target: host, source: '</script>',
    context: `${host} is blocked until 20:25 by </script>.` },
  { name: 'a Block named __FONTS__', kind: 'site', target: host, source: '__FONTS__',
    context: `${host} is blocked until 20:25 by __FONTS__.` },
  { name: 'an application name with the byte 0xFF', kind: 'app', target: Buffer.from([0x43, 0x61, 0x66, 0xff]),
    source: 'Study', context: 'Caf\ufffd is blocked until 20:25 by Study.' },
];

for (const c of cases) {
  test(c.name, async () => {
    const p = await s.open(null, { rendered: { kind: c.kind, target: c.target, source: c.source } });
    const config = await p.page.evaluate(() => JSON.parse(document.getElementById('config').textContent));
    assert.equal(config.copy.context, c.context);
    assert.equal(await p.page.textContent('#ctx'), c.context);
    // The template's two script elements, and the executable one ran: it built the picker.
    assert.equal(await p.page.$$eval('script', (list) => list.length), 2);
    assert.equal(await p.page.$$eval('#tiles .tile', (tiles) => tiles.length), 3);
    assert.equal(await p.page.title(), 'Breathe first \u00b7 Vossa');
    const raw = await p.raw();
    assert.ok(!raw.includes('<!--'), 'the page holds no comment opener');
    assert.ok(!raw.includes('__'), 'the page holds no placeholder');
    // The renderer's addresses lead to the fixture: a breath begins and its event arrives.
    await p.page.keyboard.press('Enter');
    await waitForStep(p.page, 'breath');
    const posts = await p.waitForPosts((list) => list.length >= 1, 'the begin');
    assert.deepEqual(posts[0], { event: 'begin', minutes: '1' });
  });
}
