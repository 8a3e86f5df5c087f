// The Skills view keeps its cards: a search hides and shows them, a switch of
// view leaves them built, and each card's start delay follows its place among
// the cards shown.
import { fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { CHUNK_CARDS, CHUNKS_PER_FRAME, inChunks } from '$lib/chunks';
import { page, resetPage } from '$lib/state.svelte';
import { installFakeShell, skill } from '$lib/testing/fake-shell';
import type { SkillInfo } from '$lib/types';
import MainPage from './MainPage.svelte';
import SkillsView from './SkillsView.svelte';

beforeEach(() => {
  resetPage();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

const named = (name: string, over: Partial<SkillInfo> = {}) =>
  skill({ name, description: `Helps with ${name}.`, path: `/home/u/.claude/skills/${name}`, ...over });
const many = (n: number) => Array.from({ length: n }, (_, i) => named(`s${String(i).padStart(3, '0')}`));

// The Installed grid is the last grid of the view; the Favorites grid stands before it.
const cards = (root: ParentNode) => {
  const grids = root.querySelectorAll('.skill-grid');
  return [...(grids[grids.length - 1]?.querySelectorAll<HTMLElement>('.skill-card') ?? [])];
};
const shown = (root: ParentNode) => cards(root).filter((card) => !card.hidden);
const names = (list: HTMLElement[]) => list.map((card) => card.querySelector('strong')!.textContent);

describe('the Installed grid', () => {
  it('hides and shows the same cards as the search narrows, empties and widens', () => {
    page.skillsLoading = false;
    page.skillList = many(24);
    const { container } = render(SkillsView);
    const built = cards(container);
    expect(built).toHaveLength(24);

    page.query = '  S02';
    flushSync();
    expect(names(shown(container))).toEqual(['s020', 's021', 's022', 's023']);
    expect(screen.getByText('4 Skills')).toBeTruthy();

    page.query = 'nothing says this';
    flushSync();
    expect(shown(container)).toHaveLength(0);
    expect((cards(container)[0].closest('.skill-grid') as HTMLElement).hidden).toBe(true);
    expect(screen.getByText('No skills found.')).toBeTruthy();

    page.query = '';
    flushSync();
    expect(screen.queryByText('No skills found.')).toBeNull();
    expect(cards(container)).toEqual(built);
    expect(shown(container)).toEqual(built);
  });

  it('starts each card by its place among the cards shown, the later ones with the last delay', () => {
    page.skillsLoading = false;
    page.skillList = many(20);
    const { container } = render(SkillsView);
    const delays = () => shown(container).map((card) => card.style.animationDelay);
    expect(delays().slice(0, 3)).toEqual(['0ms', '28ms', '56ms']);
    expect(new Set(delays().slice(15))).toEqual(new Set(['420ms']));
    page.query = 's01';
    flushSync();
    expect(delays().slice(0, 2)).toEqual(['0ms', '28ms']);
  });

  it("lets a card's rise go once it has ended, but not on the end of an animation inside it", async () => {
    page.skillsLoading = false;
    page.skillList = many(2);
    const { container } = render(SkillsView);
    const [first, second] = cards(container);
    await fireEvent.animationEnd(second.querySelector('strong')!);
    await fireEvent.animationEnd(first);
    expect([first.classList.contains('rise'), second.classList.contains('rise')]).toEqual([false, true]);
  });

  it('shows both records of one path, and moves a favourite out and back by its path', async () => {
    page.skillsLoading = false;
    const twin = named('twin');
    page.skillList = [named('a'), twin, { ...twin, description: 'The project copy.' }, named('b')];
    const { container } = render(SkillsView);
    expect(names(shown(container))).toEqual(['a', 'twin', 'twin', 'b']);
    await fireEvent.click(screen.getAllByRole('button', { name: 'Mark as favorite' })[0]);
    expect(names(shown(container))).toEqual(['twin', 'twin', 'b']);
    expect(screen.getByText('Favorites')).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Remove favorite' }));
    expect(names(shown(container))).toEqual(['a', 'twin', 'twin', 'b']);
  });
});

describe('a long Installed grid', () => {
  it('builds its first block with the view and the others in the frames after, in order', async () => {
    page.skillsLoading = false;
    page.skillList = many(260);
    const { container } = render(SkillsView);
    expect(cards(container)).toHaveLength(CHUNK_CARDS);
    // A frame at a time: on a busy machine that takes a while.
    await vi.waitFor(() => expect(cards(container)).toHaveLength(260), { timeout: 15000 });
    expect(names(cards(container))).toEqual(page.skillList.map((s) => s.name));
    const blocks = [...container.querySelectorAll('.skill-chunk')].map((block) => block.querySelectorAll('.skill-card').length);
    expect(blocks).toEqual(inChunks(page.skillList).map((chunk) => chunk.length));
    expect(blocks.length).toBeGreaterThan(CHUNKS_PER_FRAME + 1);
  });

  it('rises as it enters, but a card a new favourite moves into the block before just shows', async () => {
    page.skillsLoading = false;
    page.skillList = many(2 * CHUNK_CARDS + 1);
    const { container } = render(SkillsView);
    await vi.waitFor(() => expect(cards(container)).toHaveLength(2 * CHUNK_CARDS + 1), { timeout: 15000 });
    const rising = () => cards(container).map((card) => card.classList.contains('rise'));
    expect(rising().every(Boolean)).toBe(true);
    const moving = cards(container)[CHUNK_CARDS];
    await fireEvent.click(screen.getAllByRole('button', { name: 'Mark as favorite' })[0]);
    const now = cards(container);
    expect(names([now[CHUNK_CARDS - 1]])).toEqual(names([moving]));
    expect(now[CHUNK_CARDS - 1]).not.toBe(moving);
    expect(rising().filter((r) => !r)).toHaveLength(2);
    expect(now[CHUNK_CARDS - 1].classList.contains('rise')).toBe(false);
  });

  it('lays the blocks out as blocks only while the search hides no card', async () => {
    page.skillsLoading = false;
    page.skillList = many(120);
    const { container } = render(SkillsView);
    const grid = () => container.querySelectorAll('.skill-grid')[0];
    expect(grid().classList.contains('whole')).toBe(true);
    page.query = 's1';
    flushSync();
    expect(grid().classList.contains('whole')).toBe(false);
    page.query = ' ';
    flushSync();
    expect(grid().classList.contains('whole')).toBe(true);
  });
});

describe('coming back to the Skills view', () => {
  it('shows the cards it built before, and only one view at a time', async () => {
    installFakeShell({ scan_skills: many(5), claude_version: '1.0', list_mcp: [], health_check: [], list_profiles: [] });
    const { container } = render(MainPage);
    await vi.waitFor(() => expect(cards(container)).toHaveLength(5));
    const built = cards(container);
    await fireEvent.click(screen.getByRole('button', { name: /^MCPs/ }));
    expect(screen.queryByRole('heading', { name: 'Skills' })).toBeNull();
    expect(screen.getByRole('heading', { name: 'MCP Server' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: /^Skills/ }));
    expect(screen.getByRole('heading', { name: 'Skills' })).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'MCP Server' })).toBeNull();
    expect(cards(container)).toEqual(built);
  });

  it('keeps the view in place while switched off, hidden from assistive technology', async () => {
    installFakeShell({ scan_skills: many(3), claude_version: '1.0', list_mcp: [], health_check: [], list_profiles: [] });
    const { container } = render(MainPage);
    await vi.waitFor(() => expect(cards(container)).toHaveLength(3));
    const view = container.querySelector('section.view-enter') as HTMLElement;
    await fireEvent.click(screen.getByRole('button', { name: /^Health/ }));
    expect([view.isConnected, view.classList.contains('kept-off'), view.getAttribute('aria-hidden')]).toEqual([true, true, 'true']);
    await fireEvent.click(screen.getByRole('button', { name: /^Skills/ }));
    expect([view.classList.contains('kept-off'), view.hasAttribute('aria-hidden')]).toEqual([false, false]);
    expect(screen.getByRole('heading', { name: 'Skills' })).toBeTruthy();
  });
});
