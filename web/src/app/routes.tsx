// The route table: hash addresses to pages. No catch-all: unknown addresses get the router's own
// not-found view.
import { createHashRouter, Navigate, type RouteObject } from 'react-router-dom';
import {
  ApprovalsPage,
  BossBriefPage,
  DiscoverPage,
  GroupInfoPage,
  MePage,
  MemberProfilePage,
  TeamGrowthPage,
  TeamPage,
} from '../pages';
import { RootLayout } from '../shell/RootLayout';
import { ChatRoute } from './ChatRoute';

export const routes: RouteObject[] = [
  {
    path: '/',
    element: <RootLayout />,
    children: [
      { index: true, element: <Navigate to="/chats" replace /> },
      { path: 'chats', element: <ChatRoute /> },
      { path: 'team', element: <TeamPage /> },
      { path: 'team/:memberId', element: <MemberProfilePage /> },
      { path: 'discover', element: <DiscoverPage /> },
      { path: 'discover/boss-brief', element: <BossBriefPage /> },
      { path: 'discover/team-growth', element: <TeamGrowthPage /> },
      { path: 'me', element: <MePage /> },
      { path: 'approvals', element: <ApprovalsPage /> },
      { path: 'sessions/:id/info', element: <GroupInfoPage /> },
    ],
  },
];

export function createAppRouter() {
  return createHashRouter(routes, { future: { v7_relativeSplatPath: true } });
}
