import { Navigate, type RouteObject } from 'react-router'
import { OnboardingPage } from '../account/OnboardingPage'
import { RegisterPage } from '../account/RegisterPage'
import { SignInPage } from '../account/SignInPage'
import { ChatPage } from '../conversations/ChatPage'
import { SessionsPage } from '../conversations/SessionsPage'
import { AiFeedPage } from '../insights/AiFeedPage'
import { AppLayout } from './AppLayout'
import { ReportsRoute, SettingsRoute } from './lazy-pages'
import { LazyPage } from './LazyPage'
import { DataPage, IntegrationsPage, KnowledgePage } from './lazy-pages'
import { PendingPage } from './PendingPage'
import { RouteGuard } from './RouteGuard'

/**
 * The route table. Every signed-in page is a child of one guard and one layout, so both stay
 * mounted while the user moves between those pages. Unknown paths land on "/" without leaving a
 * history entry behind.
 */
export const appRoutes: RouteObject[] = [
  { path: '/auth', element: <SignInPage /> },
  { path: '/register', element: <RegisterPage /> },
  { path: '/onboarding', element: <OnboardingPage /> },
  {
    element: <RouteGuard />,
    children: [
      {
        element: <AppLayout />,
        children: [
          { path: '/', element: <ChatPage /> },
          { path: '/ask', element: <ChatPage /> },
          { path: '/c/:id', element: <ChatPage /> },
          { path: '/feed', element: <AiFeedPage /> },
          { path: '/ai-feed', element: <AiFeedPage /> },
          { path: '/sessions', element: <SessionsPage /> },
          { path: '/data', element: <LazyPage><DataPage /></LazyPage> },
          { path: '/integrations', element: <LazyPage><IntegrationsPage /></LazyPage> },
          { path: '/knowledge', element: <LazyPage><KnowledgePage /></LazyPage> },
          { path: '/reports', element: <ReportsRoute /> },
          { path: '/settings', element: <SettingsRoute /> },
        ],
      },
    ],
  },
  { path: '*', element: <Navigate to="/" replace /> },
]
