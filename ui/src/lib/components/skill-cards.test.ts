// The Skills view's cards: kept by path while they stay in the list, built for
// the first screen until the grid can be measured, left built by a switch of
// view; each card's start delay follows its place among the cards shown.
import { fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { FIRST_SCREEN_CARDS } from '$lib/rows';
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
const names = (list: HTMLElement[]) => list.map((card) => card.querySelector('strong')!.textContent);

describe('the Installed grid', () => {
  it('keeps the cards the search keeps as it narrows, and brings every one back when emptied and widened', () => {
    page.skillsLoading = false;
    page.skillList = many(24);
    const { container } = render(SkillsView);
    const built = cards(container);
    expect(names(built)).toEqual(page.skillList.map((s) => s.name));

    page.query = '  S02';
    flushSync();
    expect(names(cards(container))).toEqual(['s020', 's021', 's022', 's023']);
    expect(cards(container)).toEqual(built.slice(20));
    expect(screen.getByText('4 Skills')).toBeTruthy();

    page.query = 'nothing says this';
    flushSync();
    expect(cards(container)).toHaveLength(0);
    expect(screen.getByText('No skills found.')).toBeTruthy();

    page.query = '';
    flushSync();
    expect(screen.queryByText('No skills found.')).toBeNull();
    expect(names(cards(container))).toEqual(names(built));
  });

  it('starts each card by its place among the cards shown, the later ones with the last delay', () => {
    page.skillsLoading = false;
    page.skillList = many(20);
    const { container } = render(SkillsView);
    const delays = () => cards(container).map((card) => card.style.animationDelay);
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
    expect(names(cards(container))).toEqual(['a', 'twin', 'twin', 'b']);
    await fireEvent.click(screen.getAllByRole('button', { name: 'Mark as favorite' })[0]);
    expect(names(cards(container))).toEqual(['twin', 'twin', 'b']);
    expect(screen.getByText('Favorites')).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Remove favorite' }));
    expect(names(cards(container))).toEqual(['a', 'twin', 'twin', 'b']);
  });
});

describe('a long Installed grid', () => {
  it('builds the cards of a first screen, in order, until the grid is laid out and measured', () => {
    page.skillsLoading = false;
    page.skillList = many(260);
    const { container } = render(SkillsView);
    expect(names(cards(container))).toEqual(page.skillList.slice(0, FIRST_SCREEN_CARDS).map((s) => s.name));
    expect(screen.getByText('260 Skills')).toBeTruthy();
  });

  it('rises as it enters, but a card built later (a new favourite moves one in) just shows', async () => {
    page.skillsLoading = false;
    page.skillList = many(FIRST_SCREEN_CARDS + 1);
    const { container } = render(SkillsView);
    const rising = () => cards(container).map((card) => card.classList.contains('rise'));
    expect(rising().every(Boolean)).toBe(true);
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 10)));
    await fireEvent.click(screen.getAllByRole('button', { name: 'Mark as favorite' })[0]);
    const now = cards(container);
    expect(names([now[now.length - 1]])).toEqual([page.skillList[FIRST_SCREEN_CARDS].name]);
    expect(rising()).toEqual([...Array(FIRST_SCREEN_CARDS - 1).fill(true), false]);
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

  it('keeps the view in place while switched off, out of reach and hidden from assistive technology', async () => {
    installFakeShell({ scan_skills: many(3), claude_version: '1.0', list_mcp: [], health_check: [], list_profiles: [] });
    const { container } = render(MainPage);
    await vi.waitFor(() => expect(cards(container)).toHaveLength(3));
    const view = container.querySelector('section.view-enter') as HTMLElement;
    await fireEvent.click(screen.getByRole('button', { name: /^Health/ }));
    expect([view.isConnected, view.classList.contains('kept-off'), view.getAttribute('aria-hidden'), view.inert]).toEqual([
      true,
      true,
      'true',
      true
    ]);
    await fireEvent.click(screen.getByRole('button', { name: /^Skills/ }));
    expect([view.classList.contains('kept-off'), view.hasAttribute('aria-hidden'), view.inert]).toEqual([false, false, false]);
    expect(screen.getByRole('heading', { name: 'Skills' })).toBeTruthy();
  });
});
