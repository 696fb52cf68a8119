import { Navigate, type RouteObject } from 'react-router'
import { SignInPage } from '../account/SignInPage'
import { AppLayout } from './AppLayout'
import { lazyPage } from './lazy-page'
import { RouteGuard } from './RouteGuard'

// Every page beyond the sign-in and the shell is its own chunk, loaded when first shown.
const RegisterPage = lazyPage(() => import('../account/RegisterPage').then((module) => module.RegisterPage))
const OnboardingPage = lazyPage(() => import('../account/OnboardingPage').then((module) => module.OnboardingPage))
const ChatPage = lazyPage(() => import('../conversations/ChatPage').then((module) => module.ChatPage))
const SessionsPage = lazyPage(() => import('../conversations/SessionsPage').then((module) => module.SessionsPage))
const AiFeedPage = lazyPage(() => import('../insights/AiFeedPage').then((module) => module.AiFeedPage))
const DataPage = lazyPage(() => import('../data/DataPage').then((module) => module.DataPage))
const IntegrationsPage = lazyPage(() => import('../data/IntegrationsPage').then((module) => module.IntegrationsPage))
const KnowledgePage = lazyPage(() => import('../data/KnowledgePage').then((module) => module.KnowledgePage))
const ReportsPage = lazyPage(() => import('../reports/ReportsPage').then((module) => module.ReportsPage))
const SettingsPage = lazyPage(() => import('../settings/SettingsPage').then((module) => module.SettingsPage))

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
          { path: '/data', element: <DataPage /> },
          { path: '/integrations', element: <IntegrationsPage /> },
          { path: '/knowledge', element: <KnowledgePage /> },
          { path: '/reports', element: <ReportsPage /> },
          { path: '/settings', element: <SettingsPage /> },
        ],
      },
    ],
  },
  { path: '*', element: <Navigate to="/" replace /> },
]
